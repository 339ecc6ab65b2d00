#include "search/searchpanel.h"

#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "mainwin/mainstate.h"
#include "mainwin/viewcolours.h"

#include <QComboBox>
#include <QListWidget>

SearchPanel::SearchPanel(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_mainItems(form.need<QComboBox>("serCombo1"))
    , m_subItems(form.need<QComboBox>("serCombo2"))
    , m_years(form.need<QComboBox>("serCombo3"))
    , m_results(form.need<QListWidget>("serList1"))
    , m_label{form.need<FormLabel>("serLabel1"), form.need<FormLabel>("serLabel2"),
              form.need<FormLabel>("serLabel3")}
{
    state.FillSearchItemBoxes.set(
        [this](QList<QByteArray> mains, QList<QByteArray> subs) { fillItemBoxes(mains, subs); });
    state.ResetSearchPanel.set([this] { reset(); });
    state.WeekRebuilt.subscribe([this] {
        FormLabel *date = m_label[2];
        if (date->backColor() == viewcolour::chosen())
            date->setBackColor(viewcolour::white());
    });
}

void SearchPanel::fillItemBoxes(const QList<QByteArray> &mains, const QList<QByteArray> &subs)
{
    bytelist::fillCombo(m_mainItems, mains, true);
    bytelist::fillCombo(m_subItems, subs, true);
}

void SearchPanel::reset()
{
    m_years->clear();
    m_years->addItem(QString());
    m_results->clear();
    for (FormLabel *l : {m_label[1], m_label[2], m_label[0]})
        l->setCaption(QString());
}
