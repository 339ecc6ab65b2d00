#include "settingsdlg/settingsdialog.h"

#include "base/cp932.h"
#include "base/version.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/option3d.h"
#include "forms/setform.h"
#include "forms/twips.h"
#include "platform/files/datafileread.h"
#include "platform/files/filefilter.h"
#include "platform/services/prompter.h"
#include "settingsdlg/leadtime.h"
#include "state/mainstate.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

namespace {

const QString openTitle = QStringLiteral("ファイルを開く");
const QString textFilter = textFileFilter();
const QString waveFilter = QStringLiteral("WAVE File (*.WAV)|*.WAV|All Files (*.*)|*.*|");

quint32 bgrOf(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Every edit of the lead-time box, by a typed character or by Backspace, Delete, cut or undo,
// is taken back when it would leave the box outside 0 to 59.
class LeadTimeValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return leadtime::holds(input) ? Acceptable : Invalid;
    }
};

QByteArray captionBytes(const Option3D *option)
{
    // The captions of the options are plain ASCII.
    return cp932::rtrim(option->text().toLatin1());
}

} // namespace

SettingsDialog::SettingsDialog(SetForm &form, MainState &state, QString programFolder,
                               QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_settings(state.settings)
    , m_programFolder(std::move(programFolder))
{
    struct FileRow
    {
        const char *button, *label;
        QByteArray Settings::*value;
        const char *extension;
        const QString &filter;
        bool reloadsCategories;
    };
    const FileRow rows[4] = {
        {"Command1", "Label10", &Settings::telFile, "TXT", textFilter, false},
        {"Command2", "Label14", &Settings::CATEGORYFILE, "TXT", textFilter, true},
        {"Command4", "Label5", &Settings::alarmfile, "WAV", waveFilter, false},
        {"Command5", "Label6", &Settings::clockfile, "WAV", waveFilter, false},
    };
    for (size_t i = 0; i < m_files.size(); ++i) {
        const FileRow &r = rows[i];
        m_files[i] = std::make_unique<FileChoice>();
        FileChoice &f = *m_files[i];
        f.value = r.value;
        f.extension = QLatin1String(r.extension);
        f.filter = r.filter;
        f.reloadsCategories = r.reloadsCategories;
        connectFileChoice(f, r.button, r.label);
    }

    connectGroup(Group::Colour, "Option3D1", 4);
    connectGroup(Group::Position, "Option3D2", 2);
    connectGroup(Group::Chime, "Option3D3", 2);
    connectGroup(Group::Start, "Optionstart", 2);

    m_chimeSound = form.need<QPushButton>("Command5");
    m_preview = form.need<FormShape>("Shape1");
    m_marker = form.need<FormLabel>("Label1");
    m_product = form.need<FormLabel>("Label19");

    m_leadTime = form.need<QLineEdit>("Text1");
    // Every way in but typing goes around the character rules, so there is none.
    m_leadTime->setContextMenuPolicy(Qt::NoContextMenu);
    m_leadTime->setAcceptDrops(false);
    m_leadTime->setValidator(new LeadTimeValidator(m_leadTime));
    m_leadTime->installEventFilter(this);
    connect(m_leadTime, &QLineEdit::textChanged, this, &SettingsDialog::leadTimeChanged);

    m_title = form.need<QLineEdit>("Text2");
    m_title->installEventFilter(this);
    connect(m_title, &QLineEdit::textEdited, this, &SettingsDialog::titleEdited);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::load()
{
    applyColour(m_settings.windowColor);
    m_form.need<FormLabel>("Label21")->setCaption(QString::fromLatin1(versionText));
    m_form.need<FormLabel>("Label7")->setBytes(m_settings.DATAFILE);
    m_form.need<FormLabel>("Label18")->setCaption(QDir::toNativeSeparators(m_programFolder));

    for (const auto &f : m_files)
        setFileName(*f, m_settings.*f->value);

    // The title keeps its bytes until the user edits it.
    m_title->setText(cp932::toUnicode(m_settings.VELDATITLE));

    selectFromSetting(Group::Colour, "Option3D1", 4, m_settings.basecolor);
    selectFromSetting(Group::Position, "Option3D2", 2, m_settings.SmallPosition);
    selectFromSetting(Group::Chime, "Option3D3", 2, m_settings.clockset);
    selectFromSetting(Group::Start, "Optionstart", 2, m_settings.startsmall);

    m_leadTime->setText(QString::number(m_settings.beforetime));
}

// --- File names ---

void SettingsDialog::connectFileChoice(FileChoice &f, const char *button, const char *label)
{
    f.label = m_form.need<FormLabel>(QLatin1String(label));
    FileChoice *fp = &f;
    f.text.onChange([this, fp] {
        m_settings.*fp->value = cp932::rtrim(fp->text.text());
        if (fp->reloadsCategories)
            m_state.loadCategories();
    });
    connect(m_form.need<QPushButton>(QLatin1String(button)), &QPushButton::clicked, this,
            [this, fp] { chooseFile(*fp); });
}

void SettingsDialog::setFileName(FileChoice &f, const QByteArray &name)
{
    f.label->setBytes(name);
    // Runs the change step only when the name really differs.
    f.text = name;
}

void SettingsDialog::chooseFile(FileChoice &f)
{
    Prompter::FileDialog d;
    d.kind = Prompter::FileDialog::Kind::Open;
    d.title = openTitle;
    d.filter = f.filter;
    d.filterIndex = 1;
    d.defaultExtension = f.extension;
    // A sound must exist to be played; a phone-book or category file may be new.
    const bool sound = f.extension == QLatin1String("WAV");
    d.mustExist = sound;
    d.hideReadOnly = true;
    const std::optional<QString> file = m_state.services.prompter.chooseFile(d);
    if (!file)
        return;
    const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath(*file));
    // A sound is played from a regular file only; a FIFO, a device or a folder would give the
    // default sound at every reminder, and opening one could wait for ever.
    if (QString reason; sound && dataFileState(path, &reason) == DataFileState::Unusable) {
        m_state.services.prompter.refuse(
            openTitle, QStringLiteral("WAVEファイルには使えません。\n%1\n%2").arg(path, reason));
        return;
    }
    // The name is stored in code page 932; a name it cannot hold would point to another file
    // once written back.
    const std::optional<QByteArray> name = cp932::fromUnicode(path);
    if (!name) {
        m_state.services.prompter.refuse(openTitle, QStringLiteral("このファイル名は使えません。"));
        return;
    }
    setFileName(f, *name);
}

// --- Option groups ---

void SettingsDialog::connectGroup(Group g, const char *name, int count)
{
    for (int k = 0; k < count; ++k) {
        Option3D *option = m_form.need<Option3D>(forms::indexed(QLatin1String(name), k));
        connect(option, &Option3D::valueClicked, this, [this, g, option](bool value) {
            if (value)
                choose(g, option);
        });
    }
}

void SettingsDialog::selectFromSetting(Group g, const char *name, int count,
                                       const QByteArray &value)
{
    for (int k = 0; k < count; ++k) {
        Option3D *option = m_form.need<Option3D>(forms::indexed(QLatin1String(name), k));
        if (option->text().toLatin1() != value)
            continue;
        // "Note Style" is selected when the dialog is created; its choice step runs all the
        // same.
        if (option->value())
            choose(g, option);
        else
            option->setValue(true);
        return;
    }
}

void SettingsDialog::choose(Group g, Option3D *option)
{
    switch (g) {
    case Group::Colour: {
        const quint32 colour = bgrOf(option->palette().color(QPalette::WindowText));
        m_preview->setFillColor(forms::vbColor(colour));
        m_settings.windowColor = colour;
        m_settings.basecolor = captionBytes(option);
        applyColour(colour);
        break;
    }
    case Group::Position:
        m_marker->move(forms::twipsToPx(option->tag().toInt()), m_marker->y());
        m_settings.SmallPosition = option->text().toLatin1();
        break;
    case Group::Chime:
        m_settings.clockset = option->text().toLatin1();
        m_chimeSound->setEnabled(m_settings.clockset != "OFF");
        break;
    case Group::Start:
        m_settings.startsmall = option->text().toLatin1();
        break;
    }
}

void SettingsDialog::applyColour(quint32 colour)
{
    m_form.setBackColor(forms::vbColor(colour));
    m_product->setTextColor(forms::vbColor(colour));
}

// --- Lead time and title ---

void SettingsDialog::leadTimeChanged()
{
    if (const std::optional<int> minutes = leadtime::minutes(m_leadTime->text()))
        m_settings.beforetime = *minutes;
}

void SettingsDialog::titleEdited()
{
    const QString typed = m_title->text();
    if (const std::optional<QByteArray> bytes = cp932::fromUnicode(typed)) {
        m_settings.VELDATITLE = *bytes;
        return;
    }
    // Never stored as a substitute: the box goes back to the title it held.
    const QString bad = cp932::firstUnencodable(typed);
    const int cursor = m_title->cursorPosition();
    m_title->setText(cp932::toUnicode(m_settings.VELDATITLE));
    m_title->setCursorPosition(std::max(0, cursor - int(bad.size())));
    m_state.services.prompter.refuse(
        QStringLiteral("VELDA-SET"),
        QStringLiteral("「%1」はタイトルに使えない文字です。\n文字を確認してください").arg(bad));
}

bool SettingsDialog::leadTimeKey(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys that type nothing (moving, Delete, Tab) do what they always do.
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (key->matches(QKeySequence::Paste))
        return true;
    const QString typed = key->text();
    if (typed.isEmpty())
        return false;
    const bool selected = m_leadTime->hasSelectedText();
    const int start = selected ? m_leadTime->selectionStart() : m_leadTime->cursorPosition();
    const int length = selected ? int(m_leadTime->selectedText().size()) : 0;
    return !leadtime::accepts(m_leadTime->text(), start, length, typed.front());
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_leadTime && watched != m_title)
        return QObject::eventFilter(watched, event);
    auto *edit = static_cast<QLineEdit *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        break;
    case QEvent::KeyPress:
        if (edit == m_leadTime)
            return leadTimeKey(event);
        break;
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection of another program.
        if (edit == m_leadTime && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
