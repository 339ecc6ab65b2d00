/*
 * Runs the phone-book side panel, from loading the file into the list to dialling a number. The
 * list widget holds the working copy of the book: opening fills it, the dialog and the delete
 * button edit it, and closing writes it back when the caption of teleLabel4 is "1". The current
 * row is kept as text in the caption of teleLabel2, apart from the list's own selection. Change
 * and delete work on that row, while dialling takes whatever stands in the number box. A press on
 * a list line also arms a drag, which dials when dropped on the TEL button.
 */
#include "phone/phonepanel.h"

#include "base/cp932.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/inptelform.h"
#include "forms/option3d.h"
#include "forms/textboxrules.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "phone/phonebookfile.h"
#include "phone/phoneline.h"
#include "platform/services/clock.h"
#include "platform/services/prompter.h"
#include "platform/services/waitsignal.h"
#include "schedule/schedulefiles.h"
#include "settings/settings.h"
#include "state/entrydrag.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

const QString PhonePanel::addTitle = QStringLiteral("電話番号の追加");
const QString PhonePanel::changeTitle = QStringLiteral("電話番号の変更");

namespace {

const QString fileQuestionTitle = QStringLiteral("電話帳ファイルの確認");
const QString saveTitle = QStringLiteral("電話帳ファイルの保存");

// The question when the book could not be read or is empty; its lines are joined by a
// carriage return.
QString fileQuestion()
{
    return QStringList{QStringLiteral("Settingで指定されたファイルは新規のファイル"),
                       QStringLiteral("または,形式が異なり読み込めないファイルです。"),
                       QStringLiteral("新規の場合は\"はい\"を押して続けてください。"),
                       QStringLiteral("そうでない場合は\"いいえ\"を押した後,Settingで"),
                       QStringLiteral("正しいファイル名を指定しなおして下さい")}
        .join(QLatin1Char('\r'));
}

// A box's text without its trailing blanks, by the rule on bytes; a text code page 932 cannot
// hold stays as typed (the dialog's OK refuses it).
QString withoutTrailingBlanks(const QString &s)
{
    const std::optional<QByteArray> bytes = cp932::fromUnicode(s);
    return bytes ? cp932::toUnicode(cp932::rtrim(*bytes)) : s;
}

// True for an empty or all-blank text; a character code page 932 cannot hold is no blank.
bool blankOnly(const QString &s)
{
    const std::optional<QByteArray> bytes = cp932::fromUnicode(s);
    return bytes && cp932::rtrim(*bytes).isEmpty();
}

// The refusal of a text code page 932 cannot hold; nothing is stored as a substitute.
void refuseUnencodable(Prompter &prompter, const QString &title, const QString &text)
{
    prompter.refuse(title, QStringLiteral("この文字は電話帳に使えません: %1\n"
                                          "文字を確認してください")
                               .arg(cp932::firstUnencodable(text)));
}

} // namespace

// Looks up the widgets by name and wires them. Qt emits textChanged for changes made by code too,
// so each setText or clear on these boxes elsewhere in the class also runs the slots connected
// here, provided the text really changes.
PhonePanel::PhonePanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_panel(form.need<QWidget>(sidepanel::phone))
    , m_list(form.need<QListWidget>("telelist1"))
    , m_search(form.need<QLineEdit>("teleText1"))
    , m_name(form.need<QLineEdit>("teleText2"))
    , m_number(form.need<QLineEdit>("teleText3"))
    , m_outside(form.need<QLineEdit>("teleText4"))
    , m_nameShow(form.need<FormLabel>("teleLabel34"))
    , m_position(form.need<FormLabel>("teleLabel2"))
    , m_changed(form.need<FormLabel>("teleLabel4"))
    , m_tel(form.need<QPushButton>("teleCommand1"))
    , m_close(form.need<QPushButton>("teleCommand2"))
    , m_change(form.need<QPushButton>("teleCommand3"))
    , m_delete(form.need<QPushButton>("teleCommand4"))
    , m_insert(form.need<QPushButton>("teleCommand5"))
    , m_tone(form.need<Option3D>("teleOption3D1"))
    , m_pulse(form.need<Option3D>("teleOption3D2"))
{
    for (int k = 0; k < 4; ++k)
        m_ports[k] = form.need<Option3D>(forms::indexed("ComPrt", k));

    for (QLineEdit *box : {m_search, m_name, m_number, m_outside})
        forms::selectAllOnFocus(box);

    connect(m_search, &QLineEdit::textChanged, this, &PhonePanel::FindPhoneEntry);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateEditButtons(text);
        m_nameShow->setCaption(text);
    });
    // Name and number boxes share the slot, so the box that changed last decides whether the
    // change and delete buttons are enabled.
    connect(m_number, &QLineEdit::textChanged, this, &PhonePanel::updateEditButtons);
    connect(m_position, &FormLabel::changed, this,
            [this] { m_delete->setEnabled(m_position->caption() != QLatin1String("-1")); });
    // "0" is stored as it is; "9", "00" or a character outside code page 932 stores an empty
    // prefix. Dialling reads the box itself, not STARTNO.
    connect(m_outside, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.settings.STARTNO = startNoFromBox(cp932::fromUnicode(text).value_or(QByteArray()));
    });

    connect(m_list, &QListWidget::itemClicked, this, &PhonePanel::selectLine);
    // The first click of the pair has already put the line's number into the number box, which is
    // what gets dialled.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { DialSelectedEntry(); });
    connect(m_tel, &QPushButton::clicked, this, &PhonePanel::DialSelectedEntry);
    connect(m_close, &QPushButton::clicked, this, [this] { ClosePhonePanel(true); });
    connect(m_insert, &QPushButton::clicked, this, [this] { openDialog(true); });
    connect(m_change, &QPushButton::clicked, this, [this] { openDialog(false); });
    connect(m_delete, &QPushButton::clicked, this, &PhonePanel::deleteEntry);

    // Qt delivers the mouse events of a list to its viewport, so a filter on the list itself would
    // miss the presses.
    m_list->viewport()->installEventFilter(this);
    // Without this Qt sends the button no drag or drop events, and the filter below would have
    // nothing to answer.
    m_tel->setAcceptDrops(true);
    m_tel->installEventFilter(this);

    state.preparePhonePanel.set([this] { OpenPhonePanel(); });
    state.ClosePhonePanel.set([this](bool mayStay) { return ClosePhonePanel(mayStay); });
}

PhonePanel::~PhonePanel()
{
    // The dialog is a child of the form, not of this object. Left alone it would stay open with an
    // OK button no longer connected to anything.
    if (m_dialog)
        delete m_dialog.data();
}

bool PhonePanel::isOpen() const
{
    return panelslot::isOpen(m_panel);
}

QList<QByteArray> PhonePanel::lines() const
{
    return bytelist::lines(m_list);
}

void PhonePanel::addLine(const QByteArray &line)
{
    bytelist::appendSorted(m_list, line);
}

void PhonePanel::fillList(const QList<QByteArray> &lines)
{
    m_list->clear();
    for (const QByteArray &line : lines)
        addLine(line);
}

void PhonePanel::deselect()
{
    // Selection and current row are separate in Qt, so both are reset. The position caption is not
    // touched.
    m_list->clearSelection();
    m_list->setCurrentRow(-1, QItemSelectionModel::Clear);
}

void PhonePanel::setPosition(int row)
{
    // A changed caption also runs the slot that enables the delete button for every text but "-1".
    m_position->setCaption(QString::number(row));
}

int PhonePanel::position() const
{
    // The caption is checked against the list as it is now: with five lines "4" is valid, while
    // "5", "-1" or a text that is no number gives -1.
    bool ok = false;
    const int row = m_position->caption().toInt(&ok);
    return ok && row >= 0 && row < m_list->count() ? row : -1;
}

// Fills the boxes from a row, or empties them for a negative one. The name keeps its fill blanks
// up to 19 bytes and the number comes trimmed. The number is set second, so when both texts change
// it has the last word on the edit buttons.
void PhonePanel::showLine(int row)
{
    const QByteArray line = bytelist::bytes(m_list->item(row));
    m_name->setText(row >= 0 ? cp932::toUnicode(phoneline::namePart(line)) : QString());
    m_number->setText(row >= 0 ? cp932::toUnicode(phoneline::number(line)) : QString());
}

void PhonePanel::selectLine(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    showLine(row);
    setPosition(row);
    // Set explicitly after showLine: an entry without a number would otherwise leave the buttons
    // disabled, and a text equal to the one already in the box emits no signal at all.
    m_change->setEnabled(true);
    m_delete->setEnabled(true);
}

void PhonePanel::updateEditButtons(const QString &text)
{
    const bool any = !blankOnly(text);
    m_change->setEnabled(any);
    m_delete->setEnabled(any);
}

void PhonePanel::markChanged()
{
    m_changed->setCaption(QStringLiteral("1"));
}

void PhonePanel::OpenPhonePanel()
{
    // An open panel is only raised. Reading the file again would replace edits that are not saved
    // yet.
    if (isOpen()) {
        panelslot::bringToFront(m_panel);
        return;
    }
    panelslot::openRight(m_form, sidepanel::phone);
    m_list->resize(m_list->width(), forms::twipsToPx(3180));
    QFont font = m_list->font();
    font.setPointSizeF(10.5);
    m_list->setFont(font);

    Settings &s = m_state.settings;
    // When this changes the box, its slot stores STARTNO again by the rule of startNoFromBox.
    m_outside->setText(cp932::toUnicode(s.STARTNO));
    (s.TELline == "Tone" ? m_tone : m_pulse)->setValue(true);
    // If no tag equals TELcom, all four options end up off and dialling passes an empty port name.
    for (Option3D *port : m_ports)
        port->setValue(port->tag().toLatin1() == s.TELcom);

    PhoneBookRead read;
    const QString path = settingsFilePath(s, s.telFile);
    {
        // The scope ends before the message boxes below, so the waiting state does not last while
        // the user reads and answers them.
        WaitScope wait(m_state);
        read = readPhoneBook(path);
        // Remembers how the read went for this path; saveBook and saveAs ask the same object
        // before they write.
        m_unreadable.noteRead(path, read.file);
        fillList(read.lines);
        m_kept = read.kept;
    }
    // The question goes first, so a book that is incomplete or empty does not also get the note on
    // kept lines. The exchange stores the path and returns the one noted before: opening the same
    // book twice in a row tells once, but going to another book with kept lines and back tells
    // again.
    if (!read.complete || m_list->count() == 0)
        askAboutFile();
    else if (!m_kept.isEmpty() && std::exchange(m_keptNoted, path) != path)
        tellKeptLines(path);
}

void PhonePanel::tellKeptLines(const QString &path)
{
    m_state.services.prompter.refuse(
        fileQuestionTitle,
        QStringLiteral(" %1 の %2 行は電話帳の形に合わないため表示していません。\n"
                       "これらの行は変更せずにファイルに残し、保存のたびにそのまま書き戻します。")
            .arg(QDir::toNativeSeparators(path))
            .arg(m_kept.size()));
}

void PhonePanel::askAboutFile()
{
    // Either answer leaves the list as it was loaded. Yes also leaves the file name, so a later
    // save goes to the same path if that may be written.
    const Prompter::Answer a = m_state.services.prompter.message(
        {fileQuestionTitle, fileQuestion(), Prompter::Buttons::YesNo, Prompter::Icon::Question,
         Prompter::Answer::No});
    // Yes: a new book, created at the first save. No: the user names the right file in the
    // settings dialog.
    if (a != Prompter::Answer::Yes)
        m_state.settings.telFile.clear();
}

// Closes the panel, saving first when there are edits. False means the user chose to stay, and
// then nothing has been cleared. With mayStay false the panel closes even if the save fails, and
// the edits are dropped without the question.
bool PhonePanel::ClosePhonePanel(bool mayStay)
{
    if (!isOpen())
        return true;
    if (m_changed->caption() == QLatin1String("1")) {
        // Written: a later Close without a new edit has nothing to write. Not written: the
        // edits go with the list, so the user says first whether to go back to them.
        if (!saveBook() && mayStay && !confirmDropEdits())
            return false;
        m_changed->setCaption(QStringLiteral("0"));
    }

    WaitScope wait(m_state);
    Settings &s = m_state.settings;
    // The tag of the tone option has to be "Tone", the text OpenPhonePanel compares with.
    s.TELline = (m_tone->value() ? m_tone : m_pulse)->tag().toLatin1();
    // With no port option on, TELcom keeps its earlier value.
    for (Option3D *port : m_ports) {
        if (port->value()) {
            s.TELcom = port->tag().toLatin1();
            break;
        }
    }
    panelslot::closePanel(m_form, sidepanel::phone);
    // Only now may the list go: saveBook takes the lines from the widget, and no other copy of the
    // edits exists.
    m_list->clear();
    // The position would name a line of the next opening's list.
    setPosition(-1);
    // teleText4 is left out on purpose of its slot: clearing it would also empty STARTNO in the
    // settings.
    m_name->clear();
    m_number->clear();
    m_search->clear();
    m_kept.clear();
    return true;
}

bool PhonePanel::confirmDropEdits()
{
    // Only an explicit Yes drops the edits; No is the default answer.
    return m_state.services.prompter.message(
               {saveTitle,
                QStringLiteral("電話帳の変更はファイルに保存されていません。\n"
                               "保存しないで閉じると、変更は失われます。\n"
                               "保存しないで閉じますか？"),
                Prompter::Buttons::YesNo, Prompter::Icon::Question, Prompter::Answer::No}) ==
           Prompter::Answer::Yes;
}

// Writes the list to the file named in the settings. A missing name, a path whose read failed and
// a failed write all end in saveAs, so false means the user cancelled the file dialog. The changed
// mark is left to the caller.
bool PhonePanel::saveBook()
{
    const QString path = settingsFilePath(m_state.settings, m_state.settings.telFile);
    if (path.isEmpty()) {
        // The file question was answered No: ask for a name rather than drop the edits.
        return saveAs();
    }
    if (!m_unreadable.mayWrite(path)) {
        // What the failed read gave would replace what the file holds.
        m_state.services.prompter.refuse(
            saveTitle, QStringLiteral("%1\n%2\n別のファイル名を指定してください。")
                           .arg(QDir::toNativeSeparators(path), unreadableFileText()));
        return saveAs();
    }
    bool written;
    {
        WaitScope wait(m_state);
        // The kept lines go along with the entries; leaving them out would remove them from the
        // file.
        written = writePhoneBook(path, lines(), m_kept);
    }
    if (written)
        return true;
    m_state.services.prompter.refuse(saveTitle,
                                     QStringLiteral("電話帳ファイルに書き込めませんでした。\n"
                                                    "%1\n別のファイル名を指定してください。")
                                         .arg(QDir::toNativeSeparators(path)));
    return saveAs();
}

bool PhonePanel::saveAs()
{
    Prompter &prompter = m_state.services.prompter;
    // The phone book is a text file like the schedule, saved through the same dialog.
    Prompter::FileDialog d = scheduleFileDialog(Prompter::FileDialog::Kind::Save, saveTitle);
    // Each refusal returns to the file dialog. The loop ends with a successful write or with a
    // cancel.
    for (;;) {
        const std::optional<QString> file = prompter.chooseFile(d);
        if (!file)
            return false;
        // Made absolute so that the stored name does not depend on the current directory of a
        // later run.
        const QString path = QDir::current().absoluteFilePath(*file);
        // The name goes into the settings in code page 932.
        const std::optional<QByteArray> name = cp932::fromUnicode(QDir::toNativeSeparators(path));
        // Tested before the write, so no file is created under a name the settings could not hold.
        if (!name) {
            prompter.refuse(saveTitle, QStringLiteral("このファイル名は使えません。"));
            continue;
        }
        // The user can pick the unreadable file again in the dialog, so the test of saveBook is
        // repeated for every choice.
        if (!m_unreadable.mayWrite(path)) {
            prompter.refuse(saveTitle, QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                                           unreadableFileText());
            continue;
        }
        bool written;
        {
            WaitScope wait(m_state);
            written = writePhoneBook(path, lines(), m_kept);
        }
        if (written) {
            // Stored only after the write succeeded; a failed attempt or a cancel leaves the
            // earlier name in place.
            m_state.settings.telFile = *name;
            return true;
        }
        prompter.refuse(saveTitle, QStringLiteral("電話帳ファイルに書き込めませんでした。\n%1")
                                       .arg(QDir::toNativeSeparators(path)));
    }
}

// Runs on every change of the search text and shows the first line that begins with it. An empty
// text only removes the selection: the boxes and the position stay, which lets other methods clear
// the search without losing them.
void PhonePanel::FindPhoneEntry()
{
    deselect();
    const QString typed = m_search->text();
    if (typed.isEmpty())
        return;
    const std::optional<QByteArray> prefix = cp932::fromUnicode(typed);
    // A text that code page 932 cannot hold matches no line and is treated like a search without a
    // result.
    const int row = prefix ? int(phoneline::findPrefix(lines(), *prefix)) : -1;
    if (row >= 0) {
        m_list->setCurrentRow(row);
        m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtTop);
    }
    // Without a match the row is -1, which empties the boxes and leaves no entry for change or
    // delete to act on.
    setPosition(row);
    showLine(row);
}

void PhonePanel::openDialog(bool add)
{
    // At most one dialog exists, since dialogOk finds its boxes through m_dialog.
    if (m_dialog)
        delete m_dialog.data();
    auto *dlg = new InpTelForm(&m_form);
    m_dialog = dlg;
    // show() below returns at once, so the purpose of the dialog has to be remembered until
    // dialogOk runs.
    m_dialogAdds = add;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setWindowTitle(add ? addTitle : changeTitle);
    // Text1 is the number and Text2 the name, here and in dialogOk.
    auto *number = dlg->need<QLineEdit>("Text1");
    auto *name = dlg->need<QLineEdit>("Text2");
    if (add) {
        m_name->clear();
        m_number->clear();
        deselect();
        number->clear();
        name->clear();
    } else {
        // A change starts from the panel's boxes rather than from the list line, so text typed
        // there is carried into the dialog.
        number->setText(withoutTrailingBlanks(m_number->text()));
        name->setText(withoutTrailingBlanks(m_name->text()));
    }
    // The limits are the widths to which MakePhoneLine cuts the two texts on OK.
    forms::redOverBytes(number, int(phoneline::NumberBytes));
    forms::redOverBytes(name, int(phoneline::NameBytes));
    forms::selectAllOnFocus(number);
    forms::selectAllOnFocus(name);
    connect(dlg->need<QPushButton>("Command1"), &QPushButton::clicked, this, &PhonePanel::dialogOk);

    // Centred over the right half of the main window, a little above its middle.
    const QRect main = m_form.window()->frameGeometry();
    const int L = main.x() * forms::twipsPerPixel, T = main.y() * forms::twipsPerPixel;
    const int W = main.width() * forms::twipsPerPixel;
    const int H = main.height() * forms::twipsPerPixel;
    const int w = dlg->width() * forms::twipsPerPixel, h = dlg->height() * forms::twipsPerPixel;
    // In twips, with the window at 0,0, 12000 wide and 9000 high, and a dialog of 4000 by 3000: x
    // is 6000 + (6000 - 4000) / 2 = 7000, the middle of the right half. y is (9000 - 1500 - 3000)
    // / 2 = 2250, which puts the dialog's centre at 3750, a quarter of its height above the
    // window's.
    dlg->move(forms::twipsToPx(L + W / 2 + (W / 2 - w) / 2),
              forms::twipsToPx(T + (H - h / 2 - h) / 2));
    dlg->show();
    number->setFocus();
}

// Takes over the dialog's input. An unusable character returns early with the dialog still open,
// whereas a blank name or number is refused and then closes the dialog like a successful entry
// does.
void PhonePanel::dialogOk()
{
    InpTelForm *dlg = m_dialog;
    if (!dlg)
        return;
    auto *numberBox = dlg->need<QLineEdit>("Text1");
    auto *nameBox = dlg->need<QLineEdit>("Text2");
    Prompter &prompter = m_state.services.prompter;
    const QString title = m_dialogAdds ? QStringLiteral("電話番号の登録") : changeTitle;

    // A character the code page cannot hold stays in its box for the user to correct.
    for (QLineEdit *box : {nameBox, numberBox}) {
        if (!cp932::fromUnicode(box->text())) {
            refuseUnencodable(prompter, title, box->text());
            box->setFocus();
            return;
        }
    }
    const QByteArray name = *cp932::fromUnicode(nameBox->text());
    const QByteArray number = *cp932::fromUnicode(numberBox->text());

    // Blanks alone count as empty. The panel's boxes are cleared as well, so the user starts over
    // from an empty panel.
    if (cp932::rtrim(name).isEmpty() || cp932::rtrim(number).isEmpty()) {
        prompter.refuse(title, QStringLiteral("名前,電話番号の入力を確認してください"));
        deselect();
        m_search->clear();
        m_name->clear();
        m_number->clear();
        m_change->setEnabled(false);
        m_delete->setEnabled(false);
    } else {
        // A change replaces the entry the panel shows; with none shown (a number typed into
        // the box) it adds one and removes nothing.
        if (!m_dialogAdds) {
            // The row is read and removed before the new line goes in, because an insertion can
            // shift the rows. takeItem hands the item over to the caller, hence the delete.
            if (const int row = position(); row >= 0)
                delete m_list->takeItem(row);
        }
        const QByteArray line = MakePhoneLine(name, number);
        addLine(line);
        markChanged();
        // Through an empty search text, so the search always runs and selects the new line;
        // searched by the name as the line holds it.
        m_search->clear();
        m_search->setText(cp932::toUnicode(phoneline::name(line)));
    }
    // Cleared before close(), which destroys the dialog through WA_DeleteOnClose; a further call
    // of this slot then returns at its first test.
    m_dialog = nullptr;
    dlg->close();
}

void PhonePanel::deleteEntry()
{
    // The row comes from the position caption, not from the list's selection, and a caption that
    // names no line ends the call before the question.
    const int row = position();
    if (row < 0)
        return;
    if (!m_state.services.prompter.askDelete(QStringLiteral("電話番号の削除"),
                                             QStringLiteral("削除しますか？")))
        return;
    delete m_list->takeItem(row);
    deselect();
    m_delete->setEnabled(false);
    m_change->setEnabled(false);
    // Runs FindPhoneEntry with an empty text, which returns before it touches the position or the
    // boxes.
    m_search->clear();
    markChanged();
    m_name->clear();
    m_number->clear();
    // Otherwise the caption would name the following line: after row 2 is deleted, the old row 3
    // stands at row 2.
    setPosition(-1);
}

// Dials the number box with the outside-line prefix, so a number typed by hand works without any
// list entry.
void PhonePanel::DialSelectedEntry()
{
    const std::optional<QByteArray> prefix = cp932::fromUnicode(m_outside->text());
    const std::optional<QByteArray> number = cp932::fromUnicode(m_number->text());
    // If both texts are unusable, the message names the character from the prefix box.
    if (!prefix || !number) {
        refuseUnencodable(m_state.services.prompter, QStringLiteral("電話番号の確認"),
                          prefix ? m_number->text() : m_outside->text());
        return;
    }
    // Stays empty when no port option is on; Dialer::Dial refuses an empty port name with a
    // message.
    QString port;
    for (const Option3D *option : m_ports) {
        if (option->value()) {
            port = option->tag();
            break;
        }
    }
    // With number "123", prefix "0" gives "0-123" and "*" gives "*-123", while "9", "12" or an
    // empty prefix gives just "123".
    m_state.Dial(composeDialText(*prefix, *number), port, m_tone->value());
}

bool PhonePanel::pressList(QPoint pos)
{
    QListWidgetItem *item = m_list->itemAt(pos);
    // Trimming drops the fill blanks after the number; those between the name and the bar stay.
    const QByteArray line = cp932::rtrim(bytelist::bytes(item));
    if (line.isEmpty())
        return false;
    // The press selects the line as a click does: a drag that ends on TEL dials the number of
    // the line it carries, not that of a line clicked before.
    selectLine(item);
    // A full entry string of today with the item 電話連絡 (four double-byte characters fill
    // the item field); the drop puts the target day's date in its place. Its text is the
    // name with its blanks up to 19 bytes, "|" and the number.
    static const QByteArray item8 = cp932::fromUnicode(QStringLiteral("電話連絡")).value();
    entrydrag::arm(m_state, m_state.services.clock.today().toText() + '|' + item8 + '|' + line,
                   entrydrag::sourcePhone, entrydrag::Mode::Copy);
    m_press.press(m_list, pos);
    return true;
}

bool PhonePanel::telDropAllowed(const QMimeData *mime) const
{
    // The source mark in Label28 turns away entries dragged from other places. The number must be
    // present because the drop dials the box, not the dragged text.
    return entrydrag::carriesEntry(mime) &&
           m_state.Label28.text() == QByteArray::number(entrydrag::sourcePhone) &&
           !m_number->text().isEmpty();
}

// Watches two widgets: the TEL button for drops and the list's viewport for presses that may
// become drags.
bool PhonePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tel) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto *e = static_cast<QDragMoveEvent *>(event);
            entrydrag::answer(e, telDropAllowed(e->mimeData()));
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // The conditions are tested again at the drop, and only an accepted drop dials.
            if (entrydrag::answer(e, telDropAllowed(e->mimeData())))
                DialSelectedEntry();
            return true;
        }
        default:
            // Everything else, such as clicks and painting, goes on to the button as usual.
            return false;
        }
    }
    if (watched != m_list->viewport())
        return false;
    return m_press.filter(
        m_form, m_state, m_list, event,
        [this](QMouseEvent *press) {
            pressList(press->position().toPoint());
            return false;
        },
        m_dragStarted);
}
