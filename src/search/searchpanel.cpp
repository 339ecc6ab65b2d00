#include "search/searchpanel.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "forms/formlabel.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainstate.h"
#include "mainwin/panelslots.h"
#include "mainwin/viewcolours.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/waitcursor.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>

namespace {

const QString PanelName = QStringLiteral("serPicture1");
const QString ExportTitle = QStringLiteral("検索結果の保存");
const QString ExportDialogTitle = QStringLiteral("検索結果を名前を付けて保存");
constexpr char entryMimeType[] = "application/x-velda-entry";
constexpr int searchSourceCode = 21;

template<class T> T *need(const WeekForm &form, const QString &name)
{
    T *c = form.control<T>(name);
    Q_ASSERT_X(c, "SearchPanel", qPrintable(name));
    return c;
}

// The bytes of line i of a box filled with bytes beside its shown texts.
QByteArray bytesOfItem(const QComboBox *box, int i)
{
    if (i < 0)
        return {};
    const QVariant v = box->itemData(i);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return cp932::fromUnicode(box->itemText(i)).value_or(QByteArray());
}

} // namespace

SearchPanel::SearchPanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_panel(need<QWidget>(form, PanelName))
    , m_item(need<QComboBox>(form, "serCombo1"))
    , m_sub(need<QComboBox>(form, "serCombo2"))
    , m_year(need<QComboBox>(form, "serCombo3"))
    , m_list(need<QListView>(form, "serList1"))
    , m_line(need<FormLabel>(form, "serLabel1"))
    , m_text(need<FormLabel>(form, "serLabel2"))
    , m_date(need<FormLabel>(form, "serLabel3"))
    , m_jump(need<QPushButton>(form, "serCommand1"))
{
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { lineSelected(current); });
    m_list->viewport()->installEventFilter(this);

    // A choice in a box, or typing into the sub item box, searches again. The sub item is
    // typed as it is meant: no completion from the list.
    m_sub->setCompleter(nullptr);
    if (QLineEdit *edit = m_sub->lineEdit()) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, true);
        connect(edit, &QLineEdit::textEdited, this, &SearchPanel::RunSearch);
    }
    for (QComboBox *box : {m_item, m_sub, m_year})
        connect(box, &QComboBox::activated, this, &SearchPanel::RunSearch);

    connect(m_line, &FormLabel::changed, this, &SearchPanel::selectedLineChanged);
    connect(m_date, &FormLabel::changed, this,
            [this] { m_date->setBackColor(viewcolour::white()); });
    connect(m_jump, &QPushButton::clicked, this, &SearchPanel::jump);
    m_jump->installEventFilter(this);
    connect(need<QPushButton>(form, "serCommand2"), &QPushButton::clicked, this,
            &SearchPanel::CloseSearchPanel);
    connect(need<QPushButton>(form, "Command1"), &QPushButton::clicked, this,
            &SearchPanel::ExportSearchResults);

    state.PrepareSearchPanel.set([this] { prepareSearchPanel(); });
    state.CloseSearchPanel.set([this] { CloseSearchPanel(); });
}

SearchPanel::~SearchPanel()
{
    m_state.PrepareSearchPanel.set({});
    m_state.CloseSearchPanel.set({});
}

bool SearchPanel::isOpen() const
{
    return panelslot::isOpen(m_panel);
}

void SearchPanel::prepareSearchPanel()
{
    for (QComboBox *box : {m_item, m_sub, m_year})
        box->clear();
    m_model.clear();
    m_selected.clear();
    for (FormLabel *l : {m_text, m_date, m_line})
        l->setCaption(QString());
    m_state.FillCategoryBoxes();
    for (const QByteArray &y : search::yearChoices(m_state.services.clock.today().year()))
        m_year->addItem(cp932::toUnicode(y), y);
    m_year->setCurrentIndex(0);
}

void SearchPanel::CloseSearchPanel()
{
    if (!isOpen())
        return;
    panelslot::closePanel(m_form, PanelName);
    m_model.clear();
}

std::optional<search::Criteria> SearchPanel::criteria()
{
    search::Criteria c;
    c.item = bytesOfItem(m_item, m_item->currentIndex());
    c.year = bytesOfItem(m_year, m_year->currentIndex());
    const QString typed = m_sub->currentText();
    const int i = m_sub->currentIndex();
    if (i >= 0 && m_sub->itemText(i) == typed) {
        c.sub = bytesOfItem(m_sub, i);
    } else if (const std::optional<QByteArray> sub = cp932::fromUnicode(typed)) {
        c.sub = *sub;
    } else {
        return std::nullopt;
    }
    return c;
}

void SearchPanel::RunSearch()
{
    const std::optional<search::Criteria> c = criteria();
    // A character the schedule cannot hold occurs in no entry: nothing is found, and the box
    // says why.
    const QString why =
        c ? QString()
          : QStringLiteral("「%1」はスケジュールに使えない文字です。この文字では検索できません。")
                .arg(cp932::firstUnencodable(m_sub->currentText()));
    if (m_sub->toolTip() != why) {
        m_sub->setToolTip(why);
        if (why.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(m_sub->mapToGlobal(QPoint(0, m_sub->height())), why, m_sub);
    }
    m_kind = c ? c->kind() : search::Kind::None;
    m_itemOfLines = c ? c->item : QByteArray();
    showResults(c ? search::run(m_state.List2, *c) : ResultLines());
}

void SearchPanel::showResults(ResultLines lines)
{
    m_model.setLines(std::move(lines));
    m_selected.clear();
    m_line->setCaption(QString());
    m_text->setCaption(QString());
    // The latest result is selected, as a click on it would.
    if (m_model.rowCount() > 0) {
        const QModelIndex last = m_model.index(m_model.rowCount() - 1);
        m_list->setCurrentIndex(last);
        m_list->scrollTo(last);
    }
}

void SearchPanel::lineSelected(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_selected = m_model.lines().at(index.row()).toByteArray();
    m_line->setBytes(m_selected);
}

void SearchPanel::selectedLineChanged()
{
    if (m_line->caption().isEmpty())
        return;
    m_text->setBytes(m_selected.size() > entry::ItemPos ? m_selected.sliced(entry::ItemPos)
                                                        : QByteArray());
    m_date->setBytes(m_selected.first(std::min(m_selected.size(), entry::DateLength)));
}

void SearchPanel::jump()
{
    const QByteArray date = m_date->bytes();
    if (date.size() != entry::DateLength)
        return;
    const std::optional<Date> d = Date::parse(date);
    if (!d)
        return;
    m_state.Label5 = d->weekStart().toText();
    m_state.MarkChosenDay(d->weekday() - 1, 6);
    m_date->setBackColor(viewcolour::chosen());
}

void SearchPanel::ExportSearchResults()
{
    Prompter &prompter = m_state.services.prompter;
    if (m_model.lines().isEmpty()) {
        prompter.refuse(ExportTitle, QStringLiteral("まず検索項目を設定してください。"));
        return;
    }
    const Prompter::FileDialog dialog =
        scheduleFileDialog(Prompter::FileDialog::Kind::Save, ExportDialogTitle);
    // Until the results reach a file or the dialog is cancelled: a file that cannot be
    // written is named, and another one asked for.
    for (;;) {
        const std::optional<QString> file = prompter.chooseFile(dialog);
        if (!file)
            return;
        const QString path = QDir::current().absoluteFilePath(*file);
        // As every file dialog of the main window: the chosen folder becomes the current one.
        QDir::setCurrent(QFileInfo(path).absolutePath());
        bool written;
        {
            WaitCursor wait;
            written = search::exportLines(path, m_model.lines(), m_kind, m_itemOfLines);
        }
        if (written)
            return;
        prompter.message(cannotWriteMessage(path));
    }
}

void SearchPanel::pressResult(QPoint pos)
{
    m_pressed = false;
    const QModelIndex index = m_list->indexAt(pos);
    const QByteArrayView line =
        index.isValid() ? m_model.lines().at(index.row()) : QByteArrayView();
    m_state.Label8 = search::dragEntry(line, m_itemOfLines);
    if (line.isEmpty())
        return;
    m_state.Label28 = QByteArray::number(searchSourceCode);
    if (auto *mode = m_form.control<FormLabel>(QStringLiteral("Label29")))
        mode->setTextColor(forms::vbColor(0xFFFF));
    m_state.Label29 = "COPY";
    m_pressed = true;
    m_pressPos = pos;
}

void SearchPanel::startDrag()
{
    // The drag image: Label27, one text line high and as wide as the list, over the pressed
    // line.
    auto *image = m_form.control<FormLabel>(QStringLiteral("Label27"));
    const int h = QFontMetrics(m_form.font()).height();
    const QSize size(m_list->width(), h);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (image) {
        image->setCaption(QString::fromLatin1(m_state.Label29.text()));
        image->setGeometry(QRect(m_list->mapTo(&m_form, QPoint(0, m_pressPos.y() - h / 2)), size));
        image->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    auto *drag = new QDrag(m_list);
    auto *mime = new QMimeData;
    mime->setData(entryMimeType, m_state.Label8.text());
    mime->setText(cp932::toUnicode(m_state.Label8.text()));
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(m_pressPos.x(), h / 2));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_jump) {
        // The chosen colour says which date drove the view, until the button loses the focus.
        if (event->type() == QEvent::FocusOut)
            m_date->setBackColor(viewcolour::white());
        return false;
    }
    if (watched != m_list->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            pressResult(e->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(e->buttons() & (Qt::LeftButton | Qt::RightButton)))
            break;
        if ((e->position().toPoint() - m_pressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
            m_pressed = false;
            startDrag();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return false;
}
