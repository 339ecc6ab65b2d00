#pragma once
// The search panel serPicture1 of the main window: the schedule entries by main item, sub
// item and year, searched again on every change of a criterion; a result shown in the week
// view (Jump), dragged onto a day as a copy, or the whole list saved as a schedule file.
//
// The panel reads List2 and never changes it. It registers on the main state:
// prepareSearchPanel (the opening from closed: criteria and results reset; the frame then
// moves it into the right slot), CloseSearchPanel, fillSearchItemBoxes (the category panel's
// items), resetSearchPanel (the categories changed under the results), clearSearchResults (the
// schedule file was opened, created or switched); it handles weekRebuilt
// (the search's date serLabel3 no longer drives the view).

#include "search/resultlistmodel.h"
#include "search/searchrule.h"
#include "state/entrydrag.h"

#include <QObject>
#include <QPoint>

class FormLabel;
class MainState;
class QComboBox;
class QAbstractItemView;
class QPushButton;
class WeekForm;

class SearchPanel : public QObject
{
    Q_OBJECT
public:
    SearchPanel(WeekForm &form, MainState &state, QObject *parent = nullptr);
    ~SearchPanel() override;

    // Opening from closed: the boxes, the results and the three labels emptied, the item
    // boxes filled from the category table, the year box blank, this year, the two before
    // and the next.
    void prepareSearchPanel();
    // When open: out of the slot, its frame element back to its colour, the results emptied.
    // The boxes and labels keep their content until the next opening from closed.
    void CloseSearchPanel();
    // The search for the criteria as the boxes hold them now.
    void RunSearch();
    // "Save As": the results as a schedule file.
    void ExportSearchResults();
    // "Jump": the week of the selected result, its day marked.
    void jump();

    // serCombo1 and serCombo2 refilled with the items, each with a blank first line.
    void fillItemBoxes(const QList<QByteArray> &mains, const QList<QByteArray> &subs);
    // The year box holds one blank line, the results and their labels are empty.
    void reset();
    // The results and their labels empty; the criteria stay.
    void clearResults();

    const ResultListModel &results() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The criteria as code page 932 bytes; nothing when the typed sub item cannot be held.
    std::optional<search::Criteria> criteria();
    void showResults(ResultLines lines);
    void lineSelected(const QModelIndex &index);
    void selectedLineChanged();
    void pressResult(QPoint pos);
    bool isOpen() const;

    WeekForm &m_form;
    MainState &m_state;
    QWidget *m_panel;
    QComboBox *m_item;         // serCombo1
    QComboBox *m_sub;          // serCombo2
    QComboBox *m_year;         // serCombo3
    QAbstractItemView *m_list; // serList1
    FormLabel *m_line;         // serLabel1
    FormLabel *m_text;         // serLabel2
    FormLabel *m_date;         // serLabel3
    QPushButton *m_jump;
    ResultListModel m_model;
    // What made the lines shown: the kind and the main item box's text.
    search::Kind m_kind = search::Kind::None;
    QByteArray m_itemOfLines;
    QByteArray m_selected; // the selected line's bytes (serLabel1 shows them)

    entrydrag::Press m_press;
};
