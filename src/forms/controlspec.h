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

struct ControlSpec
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

    ControlSpec &in(const QString &container)
    {
        parent = container;
        return *this;
    }
    ControlSpec &font(Face f, double pt, bool isBold = false)
    {
        face = f;
        points = pt;
        bold = isBold;
        return *this;
    }
    ControlSpec &text(quint32 c)
    {
        textColor = c;
        return *this;
    }
    ControlSpec &back(quint32 c)
    {
        backColor = c;
        return *this;
    }
    ControlSpec &fill(quint32 c)
    {
        filled = true;
        fillColor = c;
        return *this;
    }
    ControlSpec &border(quint32 c)
    {
        borderColor = c;
        return *this;
    }
    ControlSpec &borderW(int w)
    {
        borderWidth = w;
        return *this;
    }
    ControlSpec &noBorder()
    {
        borderWidth = 0;
        return *this;
    }
    ControlSpec &round()
    {
        rounded = true;
        return *this;
    }
    ControlSpec &centred()
    {
        alignment = Qt::AlignHCenter;
        return *this;
    }
    ControlSpec &rightAligned()
    {
        alignment = Qt::AlignRight;
        return *this;
    }
    ControlSpec &transp()
    {
        transparent = true;
        return *this;
    }
    ControlSpec &boxed()
    {
        singleBorder = true;
        return *this;
    }
    ControlSpec &hide()
    {
        hidden = Hidden::Created;
        return *this;
    }
    ControlSpec &outside()
    {
        hidden = Hidden::Outside;
        return *this;
    }
    ControlSpec &covered(const QString &by)
    {
        hidden = Hidden::Covered;
        coveredBy = by;
        return *this;
    }
    ControlSpec &off()
    {
        disabled = true;
        return *this;
    }
    ControlSpec &sort()
    {
        sorted = true;
        return *this;
    }
    ControlSpec &cols(int n)
    {
        columns = n;
        return *this;
    }
    ControlSpec &imeOn()
    {
        ime = Ime::On;
        return *this;
    }
    ControlSpec &imeOff()
    {
        ime = Ime::Off;
        return *this;
    }
    ControlSpec &atMostBytes(int n)
    {
        maxBytes = n;
        return *this;
    }
    ControlSpec &multi()
    {
        multiLine = true;
        return *this;
    }
    ControlSpec &listOnly()
    {
        dropDownList = true;
        return *this;
    }
    ControlSpec &isDefault()
    {
        defaultButton = true;
        return *this;
    }
    ControlSpec &on()
    {
        selected = true;
        return *this;
    }
    ControlSpec &attached(const QString &t)
    {
        tag = t;
        return *this;
    }
    ControlSpec &image(Image p, bool stretched = false)
    {
        picture = p;
        stretch = stretched;
        return *this;
    }
    ControlSpec &range(int min, int max, int small, int large)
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

inline ControlSpec row(Kind kind, const QString &name, int l, int t, int w, int h,
                       const QString &caption = {})
{
    ControlSpec s;
    s.kind = kind;
    s.name = name;
    s.left = l;
    s.top = t;
    s.width = w;
    s.height = h;
    s.caption = caption;
    return s;
}

inline ControlSpec timer(const QString &name, int ms)
{
    ControlSpec s;
    s.kind = Kind::Timer;
    s.name = name;
    s.interval = ms;
    return s;
}

} // namespace forms
