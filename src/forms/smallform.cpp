/*
 * Builds a frameless window from one static table: layout() lists the rows, and the constructor
 * hands them to FormWindow before it sets name, title, flags and size.
 */
#include "forms/smallform.h"

using namespace forms;
using enum Kind;

QList<ControlRow> SmallForm::layout()
{
    QList<ControlRow> t;
    // Label1 and Label2 lie within the area of Panel3D2, 330 to 1500 twips down, so they are
    // listed as covered by it.
    t << row(Panel3D, "Panel3D2", 0, 330, 3390, 1170).says("今日の予定")
      << row(ListBox, "List1", 75, 75, 3225, 1005)
             .says("今日の予定")
             .in("Panel3D2")
             .font(Face::MM, 9.75)
             .text(0xFF0000)
             .back(0xC0C0C0)
             .sort()
      << timer("Timer1", 6000)
      << row(Panel3D, "Panel3D1", 0, 0, 3390, 315, "Panel3D1").font(Face::G, 9)
      << row(Label, "Label4", 3030, 40, 330, 255)
             .says("今日の予定 %1 件")
             .in("Panel3D1")
             .font(Face::TNR, 9, true)
             .text(0x800000)
             .rightAligned()
             .transp()
      << row(Label, "Label3", 15, 15, 3345, 285, "")
             .in("Panel3D1")
             .text(0x0)
             .transp()
             .says("今日の予定の表示")
      << row(Label, "Label1", 90, 1230, 1095, 225, "Label1").covered("Panel3D2")
      << row(Label, "Label2", 2025, 1275, 1305, 150, "Label2").covered("Panel3D2");
    return t;
}

SmallForm::SmallForm(QWidget *parent)
    : FormWindow(layout(), 3375, 1485, parent)
{
    setObjectName("samll");
    setWindowTitle("VELDA-SMALL");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Pins the size the base class has already set; 3375 by 1485 twips are 225 by 99 pixels.
    setFixedSize(size());
}
