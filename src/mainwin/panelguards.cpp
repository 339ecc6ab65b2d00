/*
 * Refuses a command while the input panel or the category panel stands open. The guards are
 * registered on the state, and callers ask them there. Each returns true if its panel is closed;
 * otherwise it raises the panel, tells the user to finish there and returns false.
 */
#include "mainwin/panelguards.h"

#include "forms/weekform.h"
#include "mainwin/mainstate.h"
#include "mainwin/panelslots.h"
#include "platform/prompter.h"

PanelGuards::PanelGuards(WeekForm &form, MainState &state)
    : m_form(form)
    , m_state(state)
{
    // The input guard goes first and ends the check when it refuses, so two open panels give one
    // message.
    state.GuardsAllow.set([this] { return inputGuard() && categoryGuard(); });
    state.InputGuardAllows.set([this] { return inputGuard(); });
    state.CategoryGuardAllows.set([this] { return categoryGuard(); });
}

bool PanelGuards::inputGuard()
{
    QWidget *panel = m_form.need(sidepanel::input);
    if (!panelslot::isOpen(panel))
        return true;
    panelslot::bringToFront(panel);
    m_state.services.prompter.refuse(QStringLiteral("スケジュールの登録・変更"),
                                     QStringLiteral("まずスケジュールの入力を終了してください。"));
    return false;
}

bool PanelGuards::categoryGuard()
{
    QWidget *panel = m_form.need(sidepanel::category);
    if (!panelslot::isOpen(panel))
        return true;
    panelslot::bringToFront(panel);
    m_state.services.prompter.refuse(QStringLiteral("入力項目の登録・変更"),
                                     QStringLiteral("まず入力項目設定を終了してください"));
    return false;
}
