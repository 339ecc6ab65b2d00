/*
 * Registers three guard operations in the state, which block a command while the input or category
 * panel is open. Each ends in allowsWhileClosed, which judges by the panel's position.
 */
#include "state/panelguards.h"

#include "forms/weekform.h"
#include "platform/services/prompter.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

PanelGuards::PanelGuards(WeekForm &form, MainState &state)
    : m_form(form)
    , m_state(state)
{
    // && stops at the first refusal, so with both panels open only the input message appears. The
    // lambdas hold this, so the object must outlive every call of the operations.
    state.guardsAllow.set([this] { return inputGuard() && categoryGuard(); });
    state.inputGuardAllows.set([this] { return inputGuard(); });
    state.categoryGuardAllows.set([this] { return categoryGuard(); });
}

bool PanelGuards::inputGuard()
{
    return allowsWhileClosed(sidepanel::input, QStringLiteral("スケジュールの登録・変更"),
                             QStringLiteral("まずスケジュールの入力を終了してください。"));
}

bool PanelGuards::categoryGuard()
{
    return allowsWhileClosed(sidepanel::category, QStringLiteral("入力項目の登録・変更"),
                             QStringLiteral("まず入力項目設定を終了してください"));
}

bool PanelGuards::allowsWhileClosed(const char *panelName, const QString &title,
                                    const QString &text)
{
    QWidget *panel = m_form.need(QLatin1String(panelName));
    if (!panelslot::isOpen(panel))
        return true;
    // Raised first, so the panel is already in front when the message shows.
    panelslot::bringToFront(panel);
    m_state.services.prompter.refuse(title, text);
    return false;
}
