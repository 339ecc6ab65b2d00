/*
 * Describes a frameless window as a static row table and lets FormWindow build it from that in the
 * constructor. Name, flags, fixed size and icon follow, since they act on the finished base
 * object.
 */
#include "forms/startform.h"

#include "forms/images.h"

#include <QIcon>
#include <QPixmap>

using namespace forms;
using enum Kind;

QList<ControlRow> StartForm::layout()
{
    // Parent of the labels and the picture: this panel fills the window, 3390 by 1890 twips or 226
    // by 126 pixels.
    const QString p = "Panel3D1";
    QList<ControlRow> t;
    t << row(Panel3D, p, 0, 0, 3390, 1890).says("VELDA")
      << row(Label, "Label1", 315, 1365, 2745, 225)
             .says("タイトル")
             .in(p)
             .font(Face::M, 9.75)
             .back(0xC0C0C0)
             .centred()
             .transp()
      << row(Picture, "Image1", 720, 330, 480, 480)
             .in(p)
             .image(Image::ProgramIcon)
             .says("VELDA のアイコン")
      << row(Label, indexed("Label11", 0), 1035, 390, 1755, 435, "VELDA")
             .in(p)
             .font(Face::TNR, 17.25, true)
             .text(0xFF0000)
             .centred()
             .transp()
      << row(Label, indexed("Label10", 0), 570, 1095, 2175, 195, "Personal Schedule Organizer")
             .in(p)
             .font(Face::TNR, 8.25, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label7", 525, 885, 2340, 210)
             .says("版")
             .in(p)
             .font(Face::TNR, 8.25, true)
             .centred()
             .transp()
      << timer("Timer1", 700);
    return t;
}

StartForm::StartForm(QWidget *parent)
    : FormWindow(layout(), 3390, 1890, parent)
{
    setObjectName("start");
    setWindowTitle("VELDA-START");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The base class has taken its size by now, so the current size can become both minimum and
    // maximum.
    setFixedSize(size());
    setWindowIcon(programWindowIcon());
}
