#include "forms/formbuilder.h"

#include "forms/bytelengthvalidator.h"
#include "forms/formaccessible.h"
#include "forms/formlabel.h"
#include "forms/formline.h"
#include "forms/formpicture.h"
#include "forms/formshape.h"
#include "forms/frame3d.h"
#include "forms/images.h"
#include "forms/modellistbox.h"
#include "forms/option3d.h"
#include "forms/panel3d.h"
#include "forms/plainpanel.h"
#include "forms/twips.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace forms {

namespace {

void setColours(QWidget *w, const ControlRow &s, QPalette::ColorRole textRole,
                QPalette::ColorRole backRole)
{
    if (!s.textColor && !s.backColor)
        return;
    QPalette pal = w->palette();
    if (s.textColor)
        pal.setColor(textRole, vbColor(*s.textColor));
    if (s.backColor)
        pal.setColor(backRole, vbColor(*s.backColor));
    w->setPalette(pal);
}

void setIme(QWidget *w, const ControlRow &s)
{
    if (s.ime == Ime::Uncontrolled)
        return;
    // No input method on Linux can be switched per field the way the original desktop did;
    // the hint tells the input method what the field expects, and "off" fields take none.
    w->setProperty("ime", s.ime == Ime::On ? "on" : "off");
    if (s.ime == Ime::Off) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(w->inputMethodHints() | Qt::ImhPreferLatin);
    }
}

QWidget *createLabel(const ControlRow &s, QWidget *parent)
{
    auto *l = new FormLabel(parent);
    l->setCaption(s.caption);
    l->setAlignment(s.alignment);
    l->setTransparent(s.transparent);
    l->setBorder(s.singleBorder);
    if (s.textColor)
        l->setTextColor(vbColor(*s.textColor));
    if (s.backColor)
        l->setBackColor(vbColor(*s.backColor));
    return l;
}

QWidget *createTextBox(const ControlRow &s, QWidget *parent)
{
    if (s.multiLine) {
        auto *t = new QPlainTextEdit(s.caption, parent);
        // A multi-line text box wraps at its right edge and has no scroll bars.
        t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes on to the next control; an entry holds no TAB.
        t->setTabChangesFocus(true);
        setColours(t, s, QPalette::Text, QPalette::Base);
        setIme(t, s);
        return t;
    }
    auto *t = new QLineEdit(s.caption, parent);
    setColours(t, s, QPalette::Text, QPalette::Base);
    setIme(t, s);
    if (s.maxBytes > 0) {
        t->setValidator(new ByteLengthValidator(s.maxBytes, t));
        t->setProperty("maxBytes", s.maxBytes);
    }
    return t;
}

QWidget *createModelList(const ControlRow &s, QWidget *parent)
{
    // A one-column table without headers or grid looks and acts like a list box, and its rows
    // of one fixed height cost nothing to lay out: a million lines show at once.
    auto *v = new ModelListBox(QFontMetrics(formFont(s.face, s.points, s.bold)).height(), parent);
    setColours(v, s, QPalette::Text, QPalette::Base);
    return v;
}

QWidget *createListBox(const ControlRow &s, QWidget *parent)
{
    if (s.modelLines)
        return createModelList(s, parent);
    auto *l = new QListWidget(parent);
    l->setSortingEnabled(s.sorted);
    setColours(l, s, QPalette::Text, QPalette::Base);
    // Lines longer than a one-column list are cut at its edge, as they always were: no
    // scroll bar and no ellipsis.
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setTextElideMode(Qt::ElideNone);
    if (s.columns > 1) {
        // Columns fill top to bottom over the list's full height and the list scrolls
        // sideways (wheel, arrow keys, the current line). A scroll bar would take the
        // height of two of the four rows, so none is shown.
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(true);
        l->setResizeMode(QListView::Adjust);
        l->setUniformItemSizes(true);
        l->setProperty("columns", s.columns);
        const int w = (twipsToPx(s.width) - 4) / s.columns;
        l->setGridSize(QSize(w, QFontMetrics(formFont(s.face, s.points, s.bold)).height()));
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return l;
}

QWidget *createShape(const ControlRow &s, QWidget *parent)
{
    auto *sh = new FormShape(parent);
    sh->setKind(s.rounded ? FormShape::Kind::RoundedRectangle : FormShape::Kind::Rectangle);
    sh->setFilled(s.filled);
    if (s.fillColor)
        sh->setFillColor(vbColor(*s.fillColor));
    if (s.borderColor)
        sh->setBorderColor(vbColor(*s.borderColor));
    sh->setBorderWidth(s.borderWidth);
    return sh;
}

QWidget *createPicture(const ControlRow &s, QWidget *parent)
{
    auto *p = new FormPicture(parent);
    if (s.picture == Image::ProgramIcon)
        p->setImage(programIcon());
    else if (s.picture == Image::DecorBitmap) {
        p->setImage(decorBitmap());
        markDecoration(p);
    }
    p->setStretched(s.stretch);
    return p;
}

QWidget *createComboBox(const ControlRow &s, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(!s.dropDownList);
    // The list holds what the program puts there; Enter never adds the typed text, and
    // nothing completes it: what the user typed is what is kept.
    c->setInsertPolicy(QComboBox::NoInsert);
    if (c->isEditable())
        c->setCompleter(nullptr);
    setColours(c, s, QPalette::Text, QPalette::Base);
    setIme(c, s);
    return c;
}

QWidget *createScrollBar(const ControlRow &s, QWidget *parent)
{
    auto *b = new QScrollBar(s.kind == Kind::HScroll ? Qt::Horizontal : Qt::Vertical, parent);
    b->setRange(s.minimum, s.maximum);
    b->setSingleStep(s.smallStep);
    b->setPageStep(s.largeStep);
    return b;
}

QWidget *createPanel3D(const ControlRow &s, QWidget *parent)
{
    auto *p = new Panel3D(parent);
    p->setCaption(s.caption);
    if (s.textColor)
        p->setTextColor(vbColor(*s.textColor));
    if (s.backColor)
        p->setBackColor(vbColor(*s.backColor));
    return p;
}

QWidget *createOption3D(const ControlRow &s, QWidget *parent)
{
    auto *o = new Option3D(parent);
    o->setText(s.caption);
    o->setTag(s.tag);
    o->setChecked(s.selected);
    if (s.textColor)
        o->setTextColor(vbColor(*s.textColor));
    return o;
}

QWidget *createWidget(const ControlRow &s, QWidget *parent)
{
    switch (s.kind) {
    case Kind::Label:
        return createLabel(s, parent);
    case Kind::Button: {
        auto *b = new QPushButton(s.caption, parent);
        b->setDefault(s.defaultButton);
        b->setAutoDefault(s.defaultButton);
        return b;
    }
    case Kind::TextBox:
        return createTextBox(s, parent);
    case Kind::ListBox:
        return createListBox(s, parent);
    case Kind::ComboBox:
        return createComboBox(s, parent);
    case Kind::HScroll:
    case Kind::VScroll:
        return createScrollBar(s, parent);
    case Kind::PlainPanel: {
        auto *p = new PlainPanel(parent);
        if (s.backColor)
            p->setBackColor(vbColor(*s.backColor));
        return p;
    }
    case Kind::Panel3D:
        return createPanel3D(s, parent);
    case Kind::Frame3D: {
        auto *f = new Frame3D(parent);
        f->setCaption(s.caption);
        if (s.textColor)
            f->setTextColor(vbColor(*s.textColor));
        return f;
    }
    case Kind::Option3D:
        return createOption3D(s, parent);
    case Kind::Shape:
        return createShape(s, parent);
    case Kind::Line: {
        auto *l = new FormLine(parent);
        l->setPoints(QPoint(twipsToPx(s.left), twipsToPx(s.top)),
                     QPoint(twipsToPx(s.width), twipsToPx(s.height)));
        return l;
    }
    case Kind::Picture:
        return createPicture(s, parent);
    case Kind::Timer:
        return nullptr;
    }
    return nullptr;
}

void setLayoutTabOrder(QWidget *root, const QHash<QWidget *, QList<QWidget *>> &children)
{
    // Tab follows the layout, not the table (whose order says what covers what): in each
    // container top to bottom, then left to right, a container's own controls where it stands.
    QList<QWidget *> chain;
    std::function<void(QWidget *)> walk = [&](QWidget *container) {
        QList<QWidget *> kids = children.value(container);
        std::stable_sort(kids.begin(), kids.end(), [](const QWidget *a, const QWidget *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        for (QWidget *w : kids) {
            if (w->focusPolicy() & Qt::TabFocus)
                chain.append(w);
            walk(w);
        }
    };
    walk(root);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace

QObject *createControl(const ControlRow &s, QWidget *parent)
{
    if (s.kind == Kind::Timer) {
        auto *t = new QTimer(parent);
        t->setObjectName(s.name);
        t->setInterval(s.interval);
        return t;
    }
    QWidget *w = createWidget(s, parent);
    if (!w)
        return nullptr;
    w->setObjectName(s.name);
    if (s.kind != Kind::Line)
        w->setGeometry(twipsRect(s.left, s.top, s.width, s.height));
    if (s.face != Face::Default || s.points > 0 || s.bold)
        w->setFont(formFont(s.face, s.points, s.bold));
    if (s.disabled)
        w->setEnabled(false);
    if (s.hidden != Hidden::No)
        w->setVisible(false);
    if (s.decoration)
        markDecoration(w);
    if (!s.purpose.isEmpty()) {
        // A label keeps showing its value to assistive technology; any other control is
        // named by what it is for.
        if (auto *label = qobject_cast<FormLabel *>(w))
            label->setPurpose(s.purpose);
        else
            w->setAccessibleName(s.purpose);
        // Typing goes into the text field of an editable combo box: it says the same.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(s.purpose);
    }
    return w;
}

void buildForm(QWidget *root, const QList<ControlRow> &table)
{
    installAccessibility();
    QHash<QString, QString> captions;
    for (const ControlRow &s : table)
        if (s.kind == Kind::Label)
            captions.insert(s.name, s.caption);
    QHash<QString, QWidget *> containers;
    // Front to back per container, window-like children first.
    QHash<QWidget *, QList<QWidget *>> windowed, drawn, all;
    QList<QWidget *> order;
    for (ControlRow s : table) {
        if (!s.labelledBy.isEmpty()) {
            // Named by the caption of the label beside it.
            Q_ASSERT_X(captions.contains(s.labelledBy), "buildForm",
                       qPrintable(s.name + " labelled by an unknown label"));
            s.purpose = captions.value(s.labelledBy);
        }
        QWidget *parent = root;
        if (!s.parent.isEmpty()) {
            parent = containers.value(s.parent);
            Q_ASSERT_X(parent, "buildForm", qPrintable(s.name + " before its container"));
            if (!parent)
                parent = root;
        }
        QObject *o = createControl(s, parent);
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        Q_ASSERT_X(!containers.contains(s.name), "buildForm", qPrintable("twice: " + s.name));
        containers.insert(s.name, w);
        if (!order.contains(parent))
            order.append(parent);
        (isDrawnOnSurface(s.kind) ? drawn : windowed)[parent].append(w);
        all[parent].append(w);
    }
    // raise() puts a widget in front of all its siblings: go from the back to the front.
    for (QWidget *parent : order) {
        const QList<QWidget *> front = windowed.value(parent) + drawn.value(parent);
        for (auto it = front.crbegin(); it != front.crend(); ++it)
            (*it)->raise();
    }
    setLayoutTabOrder(root, all);
}

} // namespace forms
