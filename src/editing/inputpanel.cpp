/*
 * Fills, checks and saves one schedule entry in a side panel, either new or as a change of an
 * existing one. Opening stores where the entry came from in inpLabel1 (List2 position or the
 * new-entry word), inpLabel3 (day or column) and inpLabel4 (row); registering and deleting read
 * them back. A change is saved by removing the old entry and inserting the new one. Text and item
 * are kept as bytes beside the strings shown, so content the user did not touch is written back
 * unchanged. Closing resets the fields and the remembered entry.
 */
#include "editing/inputpanel.h"

#include "base/cp932.h"
#include "editing/entrylists.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/option3d.h"
#include "forms/weekform.h"
#include "platform/services/clipboard.h"
#include "platform/services/prompter.h"
#include "schedule/scheduleentry.h"
#include "schedule/timeprefix.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

const QString entryTitle = QStringLiteral("スケジュールの登録・変更");
const QString checkText = QStringLiteral("日付,項目の入力を確認してください");
// Stands in inpLabel1 where a change has a List2 position. It is not a number, so the two cannot
// be confused.
const QByteArray newEntry = "calender";

} // namespace

InputPanel::InputPanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
{
    m_panel = form.need(sidepanel::input);
    m_date = form.need<FormLabel>("inpLabel9");
    m_time = form.need<FormLabel>("inplabel2");
    m_item = form.need<QComboBox>("inpCombo2");
    m_sub = form.need<QComboBox>("inpCombo1");
    m_scroll = form.need<QScrollBar>("inpHScroll1");
    m_am = form.need<Option3D>("inpOption3D1");
    m_pm = form.need<Option3D>("inpOption3D2");
    m_text = form.need<QPlainTextEdit>("inpText1");
    m_register = form.need<QPushButton>("inpcommand3");
    m_delete = form.need<QPushButton>("inpCommand6");

    for (int i = 0; i < 14; ++i) {
        m_days[i] = form.need<QListWidget>("List1", i);
        connect(form.need<FormLabel>("Label1", i), &FormLabel::clicked, this, [this, i] {
            // Tested here although openNew refuses too: that refusal would also clear the day
            // list's selection, which a click on the label should leave alone.
            if (!isOpen())
                openNew(i);
        });
        connect(m_days[i], &QListWidget::itemDoubleClicked, this,
                [this, i](QListWidgetItem *item) { openChange(i, m_days[i]->row(item)); });
    }

    // The bar does not write to the text itself. It sets the time label, and the label's change
    // leads to showTimeInText.
    connect(m_scroll, &QScrollBar::valueChanged, this,
            [this](int v) { m_time->setCaption(QString::fromLatin1(timeprefix::timeText(v))); });
    connect(m_time, &FormLabel::changed, this, &InputPanel::showTimeInText);
    connect(m_am, &Option3D::valueClicked, this, [this](bool on) {
        if (on)
            chooseMeridiem(m_am, "AM");
    });
    connect(m_pm, &Option3D::valueClicked, this, [this](bool on) {
        if (on)
            chooseMeridiem(m_pm, "PM");
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so closePanel can
    // reset the box without adding a word. If the text cannot be encoded, the word is not added.
    connect(m_sub, &QComboBox::activated, this, [this](int index) {
        const QByteArray word = m_sub->itemData(index).toByteArray();
        if (const std::optional<QByteArray> t = textBytes())
            setTextBytes(*t + word);
    });
    m_text->installEventFilter(this);

    Clipboard &clipboard = state.services.clipboard;
    connect(form.need<QPushButton>("inpCommand1"), &QPushButton::clicked, this, [this, &clipboard] {
        // The copy has to be made before the text is cleared.
        clipboard.setText(m_text->toPlainText());
        setTextBytes({});
    });
    connect(form.need<QPushButton>("inpCommand2"), &QPushButton::clicked, this,
            [this, &clipboard] { clipboard.setText(m_text->toPlainText()); });
    connect(form.need<QPushButton>("inpCommand4"), &QPushButton::clicked, this, [this, &clipboard] {
        const QString pasted = clipboard.text();
        // Pasted text goes to the end of the entry, not to the cursor. If one character cannot be
        // encoded, nothing is pasted and the message names it.
        const std::optional<QByteArray> bytes = cp932::fromUnicode(pasted);
        if (!bytes) {
            refuseUnencodable(pasted);
            return;
        }
        if (const std::optional<QByteArray> t = textBytes())
            setTextBytes(*t + *bytes);
    });
    connect(m_register, &QPushButton::clicked, this, &InputPanel::registerEntry);
    connect(form.need<QPushButton>("inpCommand5"), &QPushButton::clicked, this,
            &InputPanel::closePanel);
    connect(m_delete, &QPushButton::clicked, this, &InputPanel::deleteEditedEntry);

    // Lets other parts open the panel through the state; a press below a day list's last line
    // comes in this way.
    state.OpenInputPanel.set([this](int day) { openNew(day); });
    state.openInputPanelFromCalendar.set(
        [this](QByteArray date, int column) { openFromCalendar(date, column); });
    state.fillInputItemBoxes.set([this](QList<QByteArray> mains, QList<QByteArray> subs) {
        bytelist::fillCombo(m_item, mains, false);
        bytelist::fillCombo(m_sub, subs, false);
    });
}

bool InputPanel::isOpen() const
{
    return panelslot::isOpen(m_panel);
}

// An open panel is not reused, because that would discard the entry being edited. The click that
// asked for it may have selected a line, so that selection is taken back.
bool InputPanel::mayOpen(int day)
{
    if (isOpen()) {
        if (day >= 0 && day < 14)
            m_days[day]->clearSelection();
        return false;
    }
    return m_state.categoryGuardAllows();
}

void InputPanel::place(int day)
{
    m_state.MarkChosenDay(day, 13);
    m_register->setEnabled(true);
    // The day being edited stays visible: the panel covers the other column.
    panelslot::moveTo(m_panel, day < 7 ? panelslot::rightSlot : panelslot::leftSlot);
    m_item->setFocus();
}

void InputPanel::openNew(int day)
{
    if (!mayOpen(day))
        return;
    m_delete->setEnabled(false);
    place(day);
    const std::optional<Date> d = entrylists::weekDay(m_state, day);
    // Without a valid week start the date stays empty, and registerEntry then refuses the entry.
    m_date->setBytes(d ? d->toText() : QByteArray());
    m_editedEntry.clear();
    m_editedLine.clear();
    m_state.inpLabel1.set(newEntry);
    m_state.inpLabel3.set(QByteArray::number(day));
    // No line in the day list belongs to a new entry.
    m_state.inpLabel4.set("-1");
}

void InputPanel::openChange(int day, int row)
{
    if (!mayOpen(day))
        return;
    const QByteArray line =
        day >= 0 && day < 14 ? bytelist::bytesAt(m_days[day], row) : QByteArray();
    const std::optional<Date> d = entrylists::weekDay(m_state, day);
    // Left before anything is changed, so a double click on an empty line does not disturb the
    // panel.
    if (line.isEmpty() || !d)
        return;
    m_delete->setEnabled(true);
    place(day);
    const QByteArray date = d->toText();
    m_editedLine = cp932::rtrim(line);
    m_editedEntry = date + '|' + m_editedLine;
    // Makes this entry List2's current one, so the position stored in inpLabel1 below belongs to
    // it.
    entrylists::selectEntry(m_state, m_editedEntry);
    m_date->setBytes(date);
    // The item field exactly, blanks included; the text after it and "|".
    constexpr qsizetype textPos = entry::TextPos - entry::ItemPos;
    // For "Meeting |10:00 Room" the item is the first 8 bytes, "Meeting ", and the text starts at
    // byte 9, after the bar. The minimum guards a line shorter than the item field, which first()
    // does not allow.
    setItemBytes(line.first(std::min<qsizetype>(entry::ItemLength, line.size())));
    setTextBytes(line.size() > textPos ? cp932::rtrim(line.sliced(textPos)) : QByteArray());
    m_state.inpLabel1.set(QByteArray::number(m_state.List2.currentIndex()));
    m_state.inpLabel3.set(QByteArray::number(day));
    m_state.inpLabel4.set(QByteArray::number(row));
}

void InputPanel::openFromCalendar(const QByteArray &date, int column)
{
    if (isOpen())
        return;
    m_delete->setEnabled(false);
    m_register->setEnabled(true);
    panelslot::moveTo(m_panel, panelslot::leftSlot);
    m_date->setBytes(date);
    m_editedEntry.clear();
    m_editedLine.clear();
    m_state.inpLabel1.set(newEntry);
    // The column need not match a day of the week on show; registerEntry compares the dates before
    // it uses it as a list number.
    m_state.inpLabel3.set(QByteArray::number(column));
    m_state.inpLabel4.set("-1");
}

// While the box still shows what setTextBytes put there, the original bytes are returned. Code
// page 932 has characters with more than one byte form, so a round trip through Unicode could
// alter them. Edited text is encoded afresh; nothing is returned when a character has no encoding.
std::optional<QByteArray> InputPanel::textBytes() const
{
    const QString shown = m_text->toPlainText();
    if (shown == m_textShown)
        return m_textBytes;
    return cp932::fromUnicode(shown);
}

void InputPanel::setTextBytes(const QByteArray &text)
{
    m_textBytes = text;
    m_textShown = cp932::toUnicode(text);
    // Setting equal text again would needlessly reset the cursor and the undo history.
    if (m_text->toPlainText() != m_textShown)
        m_text->setPlainText(m_textShown);
    // Keep the shown text as the box holds it (the box may normalise line ends).
    m_textShown = m_text->toPlainText();
}

// Tries three sources in order: the bytes last set, if the box is unchanged; the bytes stored with
// a list line of the same text; and at last the typed text encoded.
std::optional<QByteArray> InputPanel::itemBytes() const
{
    const QString shown = m_item->currentText();
    if (shown == m_itemShown)
        return m_itemBytes;
    // A line chosen from the list carries the table's own bytes.
    const int i = m_item->findText(shown, Qt::MatchExactly);
    if (i >= 0 && m_item->itemData(i).typeId() == QMetaType::QByteArray)
        return m_item->itemData(i).toByteArray();
    return cp932::fromUnicode(shown);
}

void InputPanel::setItemBytes(const QByteArray &item)
{
    m_itemBytes = item;
    m_itemShown = cp932::toUnicode(item);
    // The index is dropped first, because changing it also rewrites the edit field and would wipe
    // text set before.
    m_item->setCurrentIndex(-1);
    m_item->setEditText(m_itemShown);
    m_itemShown = m_item->currentText();
}

void InputPanel::cutText()
{
    if (const std::optional<QByteArray> t = textBytes()) {
        setTextBytes(timeprefix::firstLine(*t));
        return;
    }
    // Not encodable yet: cut the shown text; the register refuses it with its message.
    QString shown = m_text->toPlainText();
    // Same effect on the shown characters: "10:00 Visit  " followed by a line break and "notes"
    // becomes "10:00 Visit".
    const qsizetype br = shown.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2029]")));
    if (br >= 0)
        shown.truncate(br);
    while (shown.endsWith(u' '))
        shown.chop(1);
    if (shown != m_text->toPlainText())
        m_text->setPlainText(shown);
}

// Runs on each change of the time label. The AM and PM options are switched off afterwards, so
// neither looks chosen for a time it was not applied to.
void InputPanel::showTimeInText()
{
    if (const std::optional<QByteArray> t = textBytes())
        setTextBytes(timeprefix::applyTime(*t, m_time->bytes()));
    unselectMeridiem();
}

void InputPanel::unselectMeridiem()
{
    m_am->setValue(false);
    m_pm->setValue(false);
}

void InputPanel::chooseMeridiem(Option3D *, const char *meridiem)
{
    // There is no result when the text cannot be encoded or applyMeridiem gives none. Both options
    // then go off, so the panel does not show a choice that the text lacks.
    const std::optional<QByteArray> t = textBytes();
    const std::optional<QByteArray> changed =
        t ? timeprefix::applyMeridiem(*t, meridiem) : std::nullopt;
    if (changed)
        setTextBytes(*changed);
    else
        unselectMeridiem();
}

// Names the first character that cannot be encoded. Returns false, without a message, when there
// is none.
bool InputPanel::refuseUnencodable(const QString &what)
{
    const QString ch = cp932::firstUnencodable(what);
    if (ch.isEmpty())
        return false;
    m_state.services.prompter.refuse(entryTitle,
                                     QStringLiteral("「%1」はスケジュールに使えない文字です。\n"
                                                    "文字を確認してください")
                                         .arg(ch));
    return true;
}

// Relies on m_editedEntry and m_editedLine from openChange, so it must run before closePanel
// clears them.
void InputPanel::removeEdited()
{
    // The positions kept at the opening are checked against the entry itself: List2's
    // current entry and a day list's order can differ from what they were (a selection made
    // earlier, lines appended after a rebuild), and a position alone could hit a neighbour.
    const qsizetype at = entrylists::exactIndex(m_state.List2, m_editedEntry,
                                                m_state.inpLabel1.text().trimmed().toLongLong());
    if (at >= 0)
        m_state.List2.removeAt(at);
    const int day = m_state.inpLabel3.text().toInt();
    if (day >= 0 && day < 14) {
        QListWidget *list = m_days[day];
        const int row = bytelist::find(list, m_editedLine, m_state.inpLabel4.text().toInt());
        // takeItem passes ownership to the caller, so the item is deleted here.
        if (row >= 0)
            delete list->takeItem(row);
        // The list hands the removed line's selection to its neighbour; like a rebuild, leave
        // no line chosen.
        list->setCurrentRow(-1);
        list->clearSelection();
    }
    // Today's list holds texts only, in the order they were added; the old text is removed
    // by its content, not by its position in the day list.
    if (m_date->bytes() == entrylists::todayText(m_state)) {
        // The text starts 9 bytes into the line, after the item and its bar; a line that ends
        // sooner counts as an empty text.
        constexpr qsizetype textPos = entry::TextPos - entry::ItemPos;
        entrylists::removeTodayText(m_state.List3, m_editedLine.size() > textPos
                                                       ? m_editedLine.sliced(textPos)
                                                       : QByteArray());
    }
}

void InputPanel::registerEntry()
{
    // Comes before the text is read, so that what is stored is a single line.
    cutText();
    const std::optional<QByteArray> text = textBytes();
    const std::optional<QByteArray> item = itemBytes();
    if (!item) {
        refuseUnencodable(m_item->currentText());
        m_item->setFocus();
        return;
    }
    if (!text) {
        refuseUnencodable(m_text->toPlainText());
        m_text->setFocus();
        return;
    }
    // Checks the form only: ten bytes with a slash after the year, such as "2024/05/01". An empty
    // date fails here.
    const QByteArray date = m_date->bytes();
    // The item field is 8 bytes wide; a longer typed item cannot be stored.
    if (date.size() != 10 || date[4] != '/' || item->isEmpty() ||
        item->size() > entry::ItemLength) {
        m_state.services.prompter.refuse(entryTitle, checkText);
        m_item->setFocus();
        return;
    }
    // Placed after all the checks, so refused input leaves the old entry in the lists.
    if (cp932::rtrim(m_state.inpLabel1.text()) != newEntry)
        removeEdited();

    // "Lunch" becomes "Lunch" and three blanks. The fixed width is what lets openChange and the
    // lists find the text by its position.
    const QByteArray paddedItem = cp932::pad(*item, entry::ItemLength);
    m_state.List2.insert(MakeEntry(date, paddedItem, *text));
    const int day = m_state.inpLabel3.text().toInt();
    // Only into the day list that shows this date (the calendar's column is one of the
    // shown week's days only when the week view shows that week).
    const std::optional<Date> shown = entrylists::weekDay(m_state, day);
    if (shown && shown->toText() == date && day >= 0 && day < 14)
        bytelist::append(m_days[day], paddedItem + '|' + *text);
    // Does not depend on the week on show: today's list must gain the text even when no day list
    // displays today.
    if (date == entrylists::todayText(m_state))
        m_state.List3.append(*text);
    closePanel();
    m_item->setFocus();
}

void InputPanel::closePanel()
{
    panelslot::close(m_panel);
    unselectMeridiem();
    m_date->setBytes({});
    // Moving the bar back can change the time label and so write a time into the text. The text
    // must therefore be cleared after this, not before.
    m_scroll->setValue(0);
    setTextBytes({});
    setItemBytes({});
    m_sub->setCurrentIndex(-1);
    m_sub->setEditText(QString());
    m_editedEntry.clear();
    m_editedLine.clear();
    // A date alone makes selectEntry go to the first entry of today, so the closed entry does not
    // stay selected.
    entrylists::selectEntry(m_state, entrylists::todayText(m_state));
}

void InputPanel::deleteEditedEntry()
{
    // A new entry is not in the lists yet, so there is nothing to remove.
    if (cp932::rtrim(m_state.inpLabel1.text()) == newEntry)
        return;
    // A refusal leaves the panel open with the edits in it.
    if (!m_state.services.prompter.askDelete(QStringLiteral("スケジュールの削除"),
                                             QStringLiteral("削除しますか？")))
        return;
    removeEdited();
    closePanel();
}

bool InputPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The event itself is passed on below; the box still needs it to handle its focus.
            cutText();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return in the text box registers like the button, but with no item entered it
                // shows the message and moves the focus to the item box.
                if (m_item->currentText().isEmpty()) {
                    m_state.services.prompter.refuse(entryTitle, checkText);
                    m_item->setFocus();
                    cutText();
                } else {
                    registerEntry();
                }
                return true; // no line break goes into the text
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
