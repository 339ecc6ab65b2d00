#pragma once
// One row of a window table: what a control is, where it lies (in twips, relative to the
// inside of its container), what it shows and how it starts. The tables in the *form.cpp
// files are lists of these rows, written in the order in which the controls cover each other
// (an earlier row lies in front of a later one among the children of one container).

#include "forms/fonts.h"

#include <QString>
#include <optional>

namespace forms {

enum class Kind
{
    Label,
    Button,
    TextBox,
    ListBox,
    ComboBox,
    HScroll,
    VScroll,
    PlainPanel,
    Panel3D,
    Frame3D,
    Option3D,
    Shape,
    Line,
    Picture,
    Timer,
};

// Labels, shapes, lines and pictures are drawn on their container's surface and so always lie
// behind the container's window-like children.
constexpr bool isDrawnOnSurface(Kind k)
{
    return k == Kind::Label || k == Kind::Shape || k == Kind::Line || k == Kind::Picture;
}

enum class Hidden
{
    No,
    Created, // created invisible; the program may show it
    Outside, // a state holder outside its container's visible area
    Covered, // a state holder under another control
};
enum class Ime
{
    Uncontrolled,
    On,
    Off
};
enum class Image
{
    None,
    ProgramIcon,
    DecorBitmap
};

struct ControlRow
{
    QString name;
    Kind kind = Kind::Label;
    // left, top, width, height; for a line: first point, second point.
    int left = 0, top = 0, width = 0, height = 0;
    QString caption;
    QString parent; // empty: the window itself

    Face face = Face::Default;
    double points = 0;
    bool bold = false;

    std::optional<quint32> textColor, backColor, fillColor, borderColor;

    Qt::Alignment alignment = Qt::AlignLeft;
    bool transparent = false;
    bool singleBorder = false;
    Hidden hidden = Hidden::No;
    QString coveredBy;
    bool disabled = false;
    bool sorted = false;
    // List box: its lines come from a model its owner sets (an item view), so a list of any
    // length shows at once; the model keeps the order.
    bool modelLines = false;
    int columns = 0;
    Ime ime = Ime::Uncontrolled;
    int maxBytes = 0;
    bool multiLine = false;
    bool dropDownList = false; // combo box: choice from the list only
    bool defaultButton = false;
    bool selected = false; // option: value at creation
    QString tag;           // option: attached text
    bool rounded = false;  // shape
    bool filled = false;   // shape
    int borderWidth = 1;   // shape: 0 = no border
    Image picture = Image::None;
    bool stretch = false;
    int minimum = 0, maximum = 0, smallStep = 1, largeStep = 1; // scroll bars
    int interval = 0;                                           // timer, ms
    // What a control that shows no caption of its own is for, as assistive technology names
    // it: given here, or taken from the caption of the label beside it (labelledBy, a label of
    // the same table).
    QString purpose;
    QString labelledBy;
    bool decoration = false; // only repeats a look; assistive technology leaves it out

    ControlRow &in(const QString &container)
    {
        parent = container;
        return *this;
    }
    ControlRow &font(Face f, double pt, bool isBold = false)
    {
        face = f;
        points = pt;
        bold = isBold;
        return *this;
    }
    ControlRow &text(quint32 c)
    {
        textColor = c;
        return *this;
    }
    ControlRow &back(quint32 c)
    {
        backColor = c;
        return *this;
    }
    ControlRow &fill(quint32 c)
    {
        filled = true;
        fillColor = c;
        return *this;
    }
    ControlRow &border(quint32 c)
    {
        borderColor = c;
        return *this;
    }
    ControlRow &borderW(int w)
    {
        borderWidth = w;
        return *this;
    }
    ControlRow &noBorder()
    {
        borderWidth = 0;
        return *this;
    }
    ControlRow &round()
    {
        rounded = true;
        return *this;
    }
    ControlRow &centred()
    {
        alignment = Qt::AlignHCenter;
        return *this;
    }
    ControlRow &rightAligned()
    {
        alignment = Qt::AlignRight;
        return *this;
    }
    ControlRow &transp()
    {
        transparent = true;
        return *this;
    }
    ControlRow &boxed()
    {
        singleBorder = true;
        return *this;
    }
    ControlRow &hide()
    {
        hidden = Hidden::Created;
        return *this;
    }
    ControlRow &outside()
    {
        hidden = Hidden::Outside;
        return *this;
    }
    ControlRow &covered(const QString &by)
    {
        hidden = Hidden::Covered;
        coveredBy = by;
        return *this;
    }
    ControlRow &off()
    {
        disabled = true;
        return *this;
    }
    ControlRow &sort()
    {
        sorted = true;
        return *this;
    }
    ControlRow &linesFromModel()
    {
        modelLines = true;
        return *this;
    }
    ControlRow &cols(int n)
    {
        columns = n;
        return *this;
    }
    ControlRow &imeOn()
    {
        ime = Ime::On;
        return *this;
    }
    ControlRow &imeOff()
    {
        ime = Ime::Off;
        return *this;
    }
    ControlRow &atMostBytes(int n)
    {
        maxBytes = n;
        return *this;
    }
    ControlRow &multi()
    {
        multiLine = true;
        return *this;
    }
    ControlRow &listOnly()
    {
        dropDownList = true;
        return *this;
    }
    ControlRow &isDefault()
    {
        defaultButton = true;
        return *this;
    }
    ControlRow &on()
    {
        selected = true;
        return *this;
    }
    ControlRow &attached(const QString &t)
    {
        tag = t;
        return *this;
    }
    ControlRow &image(Image p, bool stretched = false)
    {
        picture = p;
        stretch = stretched;
        return *this;
    }
    ControlRow &says(const QString &what)
    {
        purpose = what;
        return *this;
    }
    ControlRow &labelled(const QString &label)
    {
        labelledBy = label;
        return *this;
    }
    ControlRow &decorates()
    {
        decoration = true;
        return *this;
    }
    ControlRow &range(int min, int max, int small, int large)
    {
        minimum = min;
        maximum = max;
        smallStep = small;
        largeStep = large;
        return *this;
    }
};

// "Name(k)", element k of the control array Name.
inline QString indexed(const QString &name, int k)
{
    return name + QLatin1Char('(') + QString::number(k) + QLatin1Char(')');
}

inline ControlRow row(Kind kind, const QString &name, int l, int t, int w, int h,
                      const QString &caption = {})
{
    ControlRow s;
    s.kind = kind;
    s.name = name;
    s.left = l;
    s.top = t;
    s.width = w;
    s.height = h;
    s.caption = caption;
    return s;
}

inline ControlRow timer(const QString &name, int ms)
{
    ControlRow s;
    s.kind = Kind::Timer;
    s.name = name;
    s.interval = ms;
    return s;
}

} // namespace forms
