/*
 * Gives Qt's accessibility layer an interface for the kit's labels, shapes, lines, pictures,
 * panels and frames. installAccessibility() registers kitAccessible(), which Qt calls with a class
 * name and an object when it wants an interface, and which picks the wrapper by that name. The
 * wrappers read captions from the widget when queried, so they hold no copy to keep in step.
 * markDecoration() and isDecoration() share one dynamic property, which tells the wrappers what to
 * hide.
 */
#include "forms/formaccessible.h"

#include "forms/formlabel.h"
#include "forms/formline.h"
#include "forms/formpicture.h"
#include "forms/formshape.h"
#include "forms/frame3d.h"
#include "forms/panel3d.h"
#include "forms/plainpanel.h"

#include <QAccessibleWidget>

namespace {

const char decorationProperty[] = "decoration";

class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(FormLabel *label)
        : QAccessibleWidget(label,
                            label->isCommand() ? QAccessible::Button : QAccessible::StaticText)
    {}
    FormLabel *label() const { return static_cast<FormLabel *>(widget()); }

    // Worked out on each query, since setCommand() can turn a label into a button after the
    // constructor passed its role on.
    QAccessible::Role role() const override
    {
        return label()->isCommand() ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (forms::isDecoration(label()))
            s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->spokenText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return label()->isCommand() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        // Emits the signal directly, without a mouse event, so the enabled check that Qt makes for
        // real clicks has to be made here.
        if (action == pressAction() && label()->isCommand() && label()->isEnabled())
            emit label()->clicked();
    }
};

// A container or a picture: its name is the one set, else its caption.
template<class W> class NamedAccessible : public QAccessibleWidget
{
public:
    NamedAccessible(W *w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {}
    QString text(QAccessible::Text t) const override
    {
        // Compiled only for a W that has caption(); for any other the name is left to the base
        // class.
        if constexpr (requires(W * x) { x->caption(); }) {
            if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
                return static_cast<W *>(widget())->caption();
        }
        return QAccessibleWidget::text(t);
    }
};

// Drawn only to decorate: present but never shown to the user of assistive technology.
class DecorationAccessible : public QAccessibleWidget
{
public:
    DecorationAccessible(QWidget *w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface *kitAccessible(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("FormLabel"))
        return new LabelAccessible(static_cast<FormLabel *>(w));
    if (className == QLatin1String("FormShape"))
        return new DecorationAccessible(w, QAccessible::Graphic);
    if (className == QLatin1String("FormLine"))
        return new DecorationAccessible(w, QAccessible::Separator);
    if (className == QLatin1String("FormPicture")) {
        // Decided once, when the interface is made, so a picture has to be marked before that, as
        // createPicture() does.
        if (forms::isDecoration(w))
            return new DecorationAccessible(w, QAccessible::Graphic);
        return new NamedAccessible<FormPicture>(static_cast<FormPicture *>(w),
                                                QAccessible::Graphic);
    }
    if (className == QLatin1String("Panel3D"))
        return new NamedAccessible<Panel3D>(static_cast<Panel3D *>(w), QAccessible::Pane);
    if (className == QLatin1String("PlainPanel"))
        return new NamedAccessible<PlainPanel>(static_cast<PlainPanel *>(w), QAccessible::Pane);
    if (className == QLatin1String("Frame3D"))
        return new NamedAccessible<Frame3D>(static_cast<Frame3D *>(w), QAccessible::Grouping);
    // Null leaves the object to Qt, which tries other factories and then the superclass name, so a
    // class derived from FormLabel still gets the label wrapper.
    return nullptr;
}

} // namespace

namespace forms {

void installAccessibility()
{
    // Each FormLabel constructor and buildForm() come through here; the initialiser of the static
    // runs only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void markDecoration(QWidget *widget)
{
    widget->setProperty(decorationProperty, true);
}

bool isDecoration(const QWidget *widget)
{
    // A property that was not set reads as an invalid QVariant, whose toBool() is false. Shapes
    // and lines count without being marked.
    return widget->property(decorationProperty).toBool() ||
           qobject_cast<const FormShape *>(widget) || qobject_cast<const FormLine *>(widget);
}

} // namespace forms
