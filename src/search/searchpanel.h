#pragma once
// The search panel serPicture1: the item boxes serCombo1 (main items) and serCombo2 (sub
// items), the year box serCombo3, the results serList1 and their labels serLabel1-serLabel3.
//
// Registers on the main state: FillSearchItemBoxes (the category panel's new items),
// ResetSearchPanel (the categories changed under the results); handles WeekRebuilt (the
// search's date serLabel3 no longer drives the view).

#include <QObject>

class FormLabel;
class MainState;
class QComboBox;
class QListWidget;
class WeekForm;

class SearchPanel : public QObject
{
    Q_OBJECT
public:
    SearchPanel(WeekForm &form, MainState &state, QObject *parent = nullptr);

    void fillItemBoxes(const QList<QByteArray> &mains, const QList<QByteArray> &subs);
    // The year box holds one blank line, the results and their labels are empty.
    void reset();

private:
    WeekForm &m_form;
    MainState &m_state;
    QComboBox *m_mainItems;
    QComboBox *m_subItems;
    QComboBox *m_years;
    QListWidget *m_results;
    FormLabel *m_label[3]; // serLabel1-serLabel3
};
