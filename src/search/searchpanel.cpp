/*
 * Turns the criteria boxes into a search and keeps the result list and its labels in step with it.
 * A choice or typing runs RunSearch, which builds the criteria, searches List2 and hands the lines
 * to showResults; selecting the last row fills serLabel1, whose change signal fills the text and
 * date labels. Jump works from the date label alone, while dragging and exporting combine the
 * lines with what RunSearch stored about them, so these must come from the same search. Other
 * parts of the program reach the panel through hooks on MainState.
 */
#include "search/searchpanel.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "platform/services/clock.h"
#include "platform/services/prompter.h"
#include "platform/services/waitsignal.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefiles.h"
#include "state/mainstate.h"
#include "state/panelslots.h"
#include "state/viewcolours.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

namespace {

const QString ExportTitle = QStringLiteral("検索結果の保存");
const QString ExportDialogTitle = QStringLiteral("検索結果を名前を付けて保存");

// The bytes of line i of a box filled with bytes beside its shown texts.
QByteArray bytesOfItem(const QComboBox *box, int i)
{
    if (i < 0)
        return {};
    // The stored bytes are preferred, which spares a conversion back from Unicode. An item without
    // a byte array falls back to its shown text, and a text that cannot be encoded counts as
    // empty, that is, as no criterion.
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
    , m_panel(form.need(sidepanel::search))
    , m_item(form.need<QComboBox>("serCombo1"))
    , m_sub(form.need<QComboBox>("serCombo2"))
    , m_year(form.need<QComboBox>("serCombo3"))
    , m_list(form.need<QAbstractItemView>("serList1"))
    , m_line(form.need<FormLabel>("serLabel1"))
    , m_text(form.need<FormLabel>("serLabel2"))
    , m_date(form.need<FormLabel>("serLabel3"))
    , m_jump(form.need<QPushButton>("serCommand1"))
{
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { lineSelected(current); });
    // Mouse events of an item view arrive at its viewport, so the filter that starts a drag sits
    // there and not on the list itself.
    m_list->viewport()->installEventFilter(this);

    // A choice in a box, or typing into the sub item box, searches again. The sub item is
    // typed as it is meant: no completion from the list.
    m_sub->setCompleter(nullptr);
    if (QLineEdit *edit = m_sub->lineEdit()) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, true);
        // textEdited reports typing only, and activated below reports a user's choice only, so
        // clearing or refilling the boxes from code starts no search.
        connect(edit, &QLineEdit::textEdited, this, &SearchPanel::RunSearch);
    }
    for (QComboBox *box : {m_item, m_sub, m_year})
        connect(box, &QComboBox::activated, this, &SearchPanel::RunSearch);

    connect(m_line, &FormLabel::changed, this, &SearchPanel::selectedLineChanged);
    // A date just put into the label has not driven the week view yet, so the chosen colour goes.
    connect(m_date, &FormLabel::changed, this,
            [this] { m_date->setBackColor(viewcolour::white()); });
    connect(m_jump, &QPushButton::clicked, this, &SearchPanel::jump);
    m_jump->installEventFilter(this);
    connect(form.need<QPushButton>("serCommand2"), &QPushButton::clicked, this,
            &SearchPanel::CloseSearchPanel);
    connect(form.need<QPushButton>("Command1"), &QPushButton::clicked, this,
            &SearchPanel::ExportSearchResults);

    state.prepareSearchPanel.set([this] { prepareSearchPanel(); });
    state.CloseSearchPanel.set([this] { CloseSearchPanel(); });
    state.fillSearchItemBoxes.set(
        [this](QList<QByteArray> mains, QList<QByteArray> subs) { fillItemBoxes(mains, subs); });
    state.resetSearchPanel.set([this] { reset(); });
    state.clearSearchResults.set([this] { clearResults(); });
    state.weekRebuilt.subscribe([this] {
        if (m_date->backColor() == viewcolour::chosen())
            m_date->setBackColor(viewcolour::white());
    });
}

SearchPanel::~SearchPanel()
{
    // The hooks capture this, so they must not outlive the panel.
    m_state.prepareSearchPanel.set({});
    m_state.CloseSearchPanel.set({});
    m_state.fillSearchItemBoxes.set({});
    m_state.resetSearchPanel.set({});
    m_state.clearSearchResults.set({});
}

void SearchPanel::fillItemBoxes(const QList<QByteArray> &mains, const QList<QByteArray> &subs)
{
    bytelist::fillCombo(m_item, mains, true);
    bytelist::fillCombo(m_sub, subs, true);
}

void SearchPanel::reset()
{
    m_year->clear();
    // The blank line carries empty bytes, which criteria() hands on as no year given.
    m_year->addItem(QString(), QByteArray());
    clearResults();
}

void SearchPanel::clearResults()
{
    m_model.clear();
    m_selected.clear();
    for (FormLabel *l : {m_text, m_date, m_line})
        l->setCaption(QString());
}

bool SearchPanel::isOpen() const
{
    return panelslot::isOpen(m_panel);
}

void SearchPanel::prepareSearchPanel()
{
    for (QComboBox *box : {m_item, m_sub, m_year})
        box->clear();
    clearResults();
    m_state.fillSearchCategoryBoxes();
    // For a current year of 2030 the box holds blank, 2030, 2029, 2028 and 2031. The blank line is
    // then made current, so a first search is not limited to a year.
    for (const QByteArray &y : search::yearChoices(m_state.services.clock.today().year()))
        m_year->addItem(cp932::toUnicode(y), y);
    m_year->setCurrentIndex(0);
}

void SearchPanel::CloseSearchPanel()
{
    if (!isOpen())
        return;
    panelslot::closePanel(m_form, sidepanel::search);
    m_model.clear();
}

std::optional<search::Criteria> SearchPanel::criteria()
{
    search::Criteria c;
    c.item = bytesOfItem(m_item, m_item->currentIndex());
    c.year = bytesOfItem(m_year, m_year->currentIndex());
    const QString typed = m_sub->currentText();
    const int i = m_sub->currentIndex();
    // While the user types, the current index can still point to an item chosen earlier, so it
    // counts only when its text equals the typed one. Then the item's own bytes are used;
    // otherwise the typed text is encoded, and the search is given up if that fails.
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
    // Acts only when the reason changes, so that further typing after the same bad character does
    // not pop the tip up again.
    if (m_sub->toolTip() != why) {
        m_sub->setToolTip(why);
        if (why.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(m_sub->mapToGlobal(QPoint(0, m_sub->height())), why, m_sub);
    }
    // Kept beside the lines because the boxes can be refilled or cleared while the lines stay;
    // dragging and saving must use the item that was searched, not the one the box holds by then.
    m_kind = c ? c->kind() : search::Kind::None;
    m_itemOfLines = c ? c->item : QByteArray();
    showResults(c ? search::run(m_state.List2, *c) : ResultLines());
}

void SearchPanel::showResults(ResultLines lines)
{
    // A model reset clears the current row without emitting currentChanged, so lineSelected does
    // not run and the selected bytes and labels have to be emptied here. Selecting the last row
    // afterwards does emit it and fills them again.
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
    // Stored before the label is set, because the label's change signal runs selectedLineChanged,
    // which reads m_selected. It is a copy, since the view from at() points into a buffer that the
    // next search replaces.
    m_selected = m_model.lines().at(index.row()).toByteArray();
    m_line->setBytes(m_selected);
}

void SearchPanel::selectedLineChanged()
{
    // The caption was emptied by a new search or by clearResults, which look after the other
    // labels themselves.
    if (m_line->caption().isEmpty())
        return;
    // With a main item searched, a line is ten bytes of date, "|" and the text: of the 16 bytes of
    // a date followed by "|Lunch", the last 5 go here and the first 10 to the date label. Other
    // lines are whole entries, so their item field shows here too.
    m_text->setBytes(m_selected.size() > entry::ItemPos ? m_selected.sliced(entry::ItemPos)
                                                        : QByteArray());
    m_date->setBytes(m_selected.first(std::min(m_selected.size(), entry::DateLength)));
}

void SearchPanel::jump()
{
    // An empty label fails the length test, so Jump does nothing when no result is selected.
    const QByteArray date = m_date->bytes();
    if (date.size() != entry::DateLength)
        return;
    const std::optional<Date> d = Date::parse(date);
    if (!d)
        return;
    m_state.Label5 = d->weekStart().toText();
    m_state.MarkChosenDay(d->weekday() - 1, 6);
    // Coloured last: a rebuild of the week caused by the steps above would turn the label white
    // again through the weekRebuilt handler.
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
        // Made absolute before the current folder changes, since a relative name would afterwards
        // resolve against the new folder.
        const QString path = QDir::current().absoluteFilePath(*file);
        // As every file dialog of the main window: the chosen folder becomes the current one.
        QDir::setCurrent(QFileInfo(path).absolutePath());
        bool written;
        {
            // The inner block ends the wait before the message below can ask the user for another
            // name.
            WaitScope wait(m_state);
            written = search::exportLines(path, m_model.lines(), m_kind, m_itemOfLines);
        }
        if (written)
            return;
        // The results are what could not be saved; the schedule itself is not touched.
        prompter.refuse(ExportTitle,
                        QStringLiteral("%1\n検索結果をファイルに保存できませんでした。\n"
                                       "別のファイル名を指定してください。")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

void SearchPanel::pressResult(QPoint pos)
{
    // The filter sees the press before the list does, so the current row may still be the old one;
    // the row is looked up by position.
    const QModelIndex index = m_list->indexAt(pos);
    const QByteArrayView line =
        index.isValid() ? m_model.lines().at(index.row()) : QByteArrayView();
    // A line found by main item lacks its item field, which is put back: with the item "ab", a
    // date followed by "|Lunch" becomes the date, "|ab", six blanks and "|Lunch", 25 bytes instead
    // of 16.
    const QByteArray entryString = search::dragEntry(line, m_itemOfLines);
    // A press beside the lines gives an empty entry string whatever the search was, so Label8 is
    // emptied and no drag is armed.
    if (line.isEmpty()) {
        m_state.Label8 = entryString;
        return;
    }
    m_form.need<FormLabel>("Label29")->setTextColor(forms::vbColor(0xFFFF));
    entrydrag::arm(m_state, entryString, entrydrag::sourceSearch, entrydrag::Mode::Copy);
    m_press.press(m_list, pos);
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_jump) {
        // The chosen colour says which date drove the view, until the button loses the focus.
        if (event->type() == QEvent::FocusOut)
            m_date->setBackColor(viewcolour::white());
        // False lets the button handle the event as usual.
        return false;
    }
    if (watched != m_list->viewport())
        return false;
    return m_press.filter(m_form, m_state, m_list, event, [this](QMouseEvent *press) {
        pressResult(press->position().toPoint());
        return false;
    });
}
