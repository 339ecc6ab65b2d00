/*
 * Describes the settings window as one flat table of control rows and builds the window from it.
 * layout() collects the rows of the working area, then those of the decorative strips; the
 * FormWindow constructor turns them into controls, and the constructor here sets title, colour,
 * flags and fixed size afterwards. Rows refer to each other by name: in() gives the container,
 * labelled() the label.
 */
#include "forms/setform.h"

#include "forms/images.h"
#include "forms/twips.h"

#include <QIcon>
#include <QPixmap>

using namespace forms;
using enum Kind;

namespace {

// Appends the large panel and the controls inside it. A row's numbers are left, top, width and
// height in twips, counted from its container: Small Clock at 345 in a frame at 4860 in a panel at
// 195 stands 5400 from the window's left edge. Each container's row comes before the rows placed
// in it.
void workingArea(QList<ControlRow> &t)
{
    const QString p = "Panel3D2";
    // Note Style is the one option in this table marked on(). Both options name the same frame,
    // which makes them one group.
    t << row(Panel3D, p, 195, 240, 8880, 6330).says("設定")
      << row(Frame3D, "startstyle", 4860, 1305, 3870, 525, "Start Style")
             .in(p)
             .font(Face::M, 9.75)
             .text(0x0)
      << row(Option3D, indexed("Optionstart", 0), 345, 230, 1350, 270, "Small Clock")
             .in("startstyle")
             .font(Face::M, 9.75)
             .text(0x800000)
      << row(Option3D, indexed("Optionstart", 1), 2025, 230, 1350, 270, "Note Style")
             .in("startstyle")
             .font(Face::M, 9.75)
             .text(0x800000)
             .on();

    const QString info = "Panel3D3";
    // Table order is not reading order here. By their tops the lines run from the title at 300
    // through Label21 at 720 and Label20 at 930 down to the thanks at 1800. Label21 is the one
    // label that passes no caption.
    t << row(Panel3D, info, 4995, 3825, 3480, 2130).in(p).says("VELDA について")
      << row(Label, "Label34", 330, 1800, 2910, 270, "Thank you for using VELDA")
             .in(info)
             .font(Face::TNR, 9.75, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label12", 450, 1575, 2700, 210, "Telephone and Modem Dialer")
             .in(info)
             .font(Face::TNR, 8.25, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label15", 450, 1350, 2700, 210, "Calendar, Search and Alarm")
             .in(info)
             .font(Face::TNR, 8.25, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label16", 450, 1140, 2700, 210, "Weekly Schedule Note")
             .in(info)
             .font(Face::TNR, 8.25, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label19", 1320, 300, 1545, 435, "VELDA")
             .in(info)
             .font(Face::TNR, 16.5, true)
             .text(0xFF0000)
             .centred()
             .transp()
      << row(Label, "Label20", 360, 930, 2700, 210, "Personal Schedule Organizer")
             .in(info)
             .font(Face::TNR, 8.25, true)
             .text(0x0)
             .centred()
             .transp()
      << row(Label, "Label21", 435, 720, 2700, 210)
             .says("版")
             .in(info)
             .font(Face::TNR, 8.25, true)
             .centred()
             .transp()
      << row(Picture, indexed("Image2", 0), 780, 255, 480, 480)
             .in(info)
             .image(Image::ProgramIcon)
             .says("VELDA のアイコン");

    // Element 0 is ON and element 1 is OFF, so the index is not the truth value of the setting.
    t << row(Frame3D, "Frame3D5", 3060, 4665, 990, 885, "時報").in(p).font(Face::M, 9.75).text(0x0)
      << row(Option3D, indexed("Option3D3", 0), 120, 270, 720, 270, "ON")
             .in("Frame3D5")
             .font(Face::TNR, 8.25)
             .text(0x800000)
      << row(Option3D, indexed("Option3D3", 1), 120, 525, 720, 270, "OFF")
             .in("Frame3D5")
             .font(Face::TNR, 8.25)
             .text(0x800000);

    const QString alarm = "Frame3D4";
    // Two sets of heading, file name and button share this frame: Label2, Label5 and Command4 for
    // the alarm, Label11, Label6 and Command5 for the time signal. The minutes box ends at 60 +
    // 345 = 405, where Label3 begins, so the two read as one phrase and should be moved together.
    t << row(Frame3D, alarm, 150, 3045, 3915, 1500, "Alarm Setting")
             .in(p)
             .font(Face::M, 10.5)
             .text(0x0)
      << row(Button, "Command5", 2520, 945, 1350, 240, "変更")
             .in(alarm)
             .font(Face::M, 8.25)
             .says("時報のWAVEファイルを変更")
      << row(Button, "Command4", 2520, 390, 1350, 240, "変更")
             .in(alarm)
             .font(Face::M, 8.25)
             .says("アラームのWAVEファイルを変更")
      << row(TextBox, "Text1", 60, 165, 345, 330, "")
             .in(alarm)
             .font(Face::TNR, 9.75, true)
             .imeOff()
             .says("アラームを何分前に鳴らすか")
      << row(Label, "Label11", 630, 975, 1830, 195, "時報WAVEファイル名")
             .in(alarm)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label6", 75, 1200, 3690, 225, "")
             .in(alarm)
             .font(Face::M, 9.75)
             .transp()
             .labelled("Label11")
      << row(Label, "Label5", 90, 675, 3690, 270, "")
             .in(alarm)
             .font(Face::M, 9.75)
             .transp()
             .labelled("Label2")
      << row(Label, "Label2", 1035, 420, 1425, 195, "WAVEファイル名")
             .in(alarm)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label3", 405, 285, 450, 210, "分前").in(alarm).font(Face::M, 9.75).transp();

    // Label4, which labels Text2, is appended by the last statement of this function.
    t << row(Button, "Command3", 6570, 270, 2130, 270, "Close").in(p).font(Face::M, 9.75)
      << row(TextBox, "Text2", 5625, 735, 2760, 315, "")
             .in(p)
             .font(Face::M, 10.5)
             .imeOn()
             .labelled("Label4");

    // The frame is itself an array element, so its options must name it in the indexed form,
    // "Frame3D3(0)".
    const QString pos = indexed("Frame3D3", 0);
    t << row(Frame3D, pos, 1335, 5595, 2715, 525, "Small Position")
             .in(p)
             .font(Face::M, 9.75)
             .text(0x0)
      << row(Option3D, indexed("Option3D2", 0), 345, 230, 765, 270, "left")
             .in(pos)
             .font(Face::M, 9.75)
             .text(0x800000)
             .attached("90")
      << row(Option3D, indexed("Option3D2", 1), 1380, 230, 930, 270, "right")
             .in(pos)
             .font(Face::M, 9.75)
             .text(0x800000)
             .attached("885");

    t << row(Frame3D, "Frame3D2", 180, 4665, 1050, 1440, "Backcolor").in(p).font(Face::M, 9.75);
    const char *colourNames[4] = {"Blue", "Green", "Yellow", "Red"};
    // Colour values hold blue in the high byte and red in the low one: 0x800000 is dark blue, 0x80
    // dark red, and 0x8080 mixes green and red to dark yellow. The order matches colourNames.
    const quint32 colours[4] = {0x800000, 0x8000, 0x8080, 0x80};
    // The tops are 270, 525 and 780, then 1050 for the last option, where the even step of 255
    // would give 1035.
    for (int k = 0; k < 4; ++k)
        t << row(Option3D, indexed("Option3D1", k), 90, k == 3 ? 1050 : 270 + 255 * k, 855, 225,
                 colourNames[k])
                 .in("Frame3D2")
                 .font(Face::TNR, 9.75)
                 .text(colours[k]);

    const QString preview = "Panel3D1";
    // The label and both pictures lie within Shape1, which spans 75 to 1500 across and 45 to 720
    // down. The pictures also overlap, Image4 standing 90 to the right of Image1, so the stacking
    // of these controls decides what is seen.
    t << row(Panel3D, preview, 1365, 4740, 1590, 810).in(p).says("画面の見本")
      << row(Label, "Label1", 90, 105, 420, 165, "TIME")
             .in(preview)
             .font(Face::SER, 6.75)
             .back(0xC0C0C0)
             .centred()
      << row(Picture, "Image1", 465, 180, 480, 480)
             .in(preview)
             .image(Image::ProgramIcon)
             .says("VELDA のアイコン")
      << row(Shape, "Shape1", 75, 45, 1425, 675).in(preview).fill(0x800000).noBorder()
      << row(Picture, "Image4", 555, 165, 480, 480)
             .in(preview)
             .image(Image::ProgramIcon)
             .says("VELDA のアイコン");

    const QString files = "Frame3D1";
    // Four headings each have an empty label below them that names its heading through labelled().
    // The numbers do not follow one pattern: Label7 belongs to Label8, but Label10 to Label9. Only
    // the phone book and the entry item file have a button for changing them.
    t << row(Frame3D, files, 135, 330, 3915, 2655, "File Setting").in(p).font(Face::M, 9).text(0x0)
      << row(Button, "Command2", 2535, 1500, 1305, 240, "変更")
             .in(files)
             .font(Face::M, 8.25)
             .says("入力項目ファイルを変更")
      << row(Button, "Command1", 2535, 945, 1305, 240, "変更")
             .in(files)
             .font(Face::M, 8.25)
             .says("電話帳ファイルを変更")
      << row(Label, "Label8", 105, 420, 1620, 255, "データファイル名")
             .in(files)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label7", 105, 645, 3795, 240, "")
             .in(files)
             .font(Face::M, 9.75)
             .transp()
             .labelled("Label8")
      << row(Label, "Label10", 105, 1230, 3765, 240, "")
             .in(files)
             .font(Face::M, 9.75)
             .transp()
             .labelled("Label9")
      << row(Label, "Label9", 105, 915, 1620, 255, "電話帳ファイル名")
             .in(files)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label14", 105, 1800, 3765, 270, "")
             .in(files)
             .font(Face::M, 9.75)
             .transp()
             .labelled("Label13")
      << row(Label, "Label13", 105, 1530, 1680, 180, "入力項目ファイル")
             .in(files)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label17", 105, 2115, 2025, 210, "カレントディレクトリ")
             .in(files)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp()
      << row(Label, "Label18", 105, 2355, 3765, 210, "")
             .labelled("Label17")
             .in(files)
             .font(Face::M, 9.75)
             .text(0xFF0000)
             .transp();

    // The bitmap stands between the two columns: the frames on the left end at 4065 at the
    // furthest, those on the right start at 4860. The array Image3 has no element 0 in this table.
    t << row(Picture, indexed("Image3", 1), 4125, 75, 615, 6135)
             .in(p)
             .image(Image::DecorBitmap, true)
      << row(Label, "Label4", 4905, 765, 690, 285, "TITLE")
             .in(p)
             .font(Face::M, 12, true)
             .text(0xFF0000)
             .transp();
}

// The strips repeat the main window's look and do nothing.
void strips(QList<ControlRow> &t)
{
    struct Tab
    {
        const char *label;
        const char *caption;
        // True gives black text, false white. The flag is set by hand for each tab and not worked
        // out from its fill.
        bool light;
    };
    // Tab 12 stands first, then tabs 1 to 11.
    const Tab tabs[12] = {{"Label33", "New", true},      {"Label32", "Open", false},
                          {"Label31", "Save As", false}, {"Label30", "Category", false},
                          {"Label26", "Setting", false}, {"Label23", "Small", false},
                          {"Label29", "LastYear", true}, {"Label28", "Calender", true},
                          {"Label27", "Calc", false},    {"Label24", "Search", false},
                          {"Label25", "TEL", false},     {"Label22", "Close", false}};
    // Paired with tabs by position, so a tab that moves must move in both arrays.
    const quint32 fills[12] = {0xE0E0E0, 0x8080, 0x404040, 0x8000,   0xC0C0C0, 0x80,
                               0xFFFF,   0x80FF, 0x800080, 0x808000, 0x40C0,   0xFF};
    // Left edge of the tab at position i. A step of 705 is the tab's width of 675 and a gap of 30.
    // Positions 1 to 5 run from 945 to 3765; position 6 starts afresh at 4770, leaving a wider gap
    // of 330, and position 11 ends at 8295 + 675 = 8970, inside the window's 9315.
    auto tabLeft = [](int i) {
        if (i == 0)
            return 240;
        return i <= 5 ? 945 + 705 * (i - 1) : 4770 + 705 * (i - 6);
    };
    // Transparent captions with the same left edge and width as the shapes added next, so the
    // shape's fill shows behind the text.
    for (int i = 0; i < 12; ++i)
        t << row(Label, tabs[i].label, tabLeft(i), 20, 675, 225, tabs[i].caption)
                 .font(Face::SER, 8.25)
                 .centred()
                 .transp()
                 .text(tabs[i].light ? 0x0 : 0xFFFFFF)
                 .decorates();
    // Position 0 becomes Shape7(12) and the others keep their position as index, so there is no
    // Shape7(0). The first shape also sits 5 twips higher than the rest.
    for (int i = 0; i < 12; ++i)
        t << row(Shape, indexed("Shape7", i == 0 ? 12 : i), tabLeft(i), i == 0 ? 15 : 20, 675, 255)
                 .round()
                 .fill(fills[i])
                 .border(0xFFFFFF);
    const char *left[12] = {"Shape5",  "Shape6",  "Shape9",  "Shape11", "Shape12", "Shape13",
                            "Shape14", "Shape15", "Shape17", "Shape18", "Shape19", "Shape20"};
    // Name and index change together: Shape5(0), Shape6(1) and so on to Shape20(11), so each name
    // has a single element. A height of 375 in steps of 405 leaves gaps of 30, and the last shape
    // ends at 4860 + 375 = 5235.
    for (int j = 0; j < 12; ++j)
        t << row(Shape, indexed(left[j], j), 0, 405 + 405 * j, 285, 375)
                 .round()
                 .fill(0xC0C0C0)
                 .border(0xFFFFFF);
    // Two taller shapes continue the column with the same gap of 30, at 5265 and 5880. Their
    // indexes are 12 and 14; 13 is not used.
    t << row(Shape, indexed("Shape21", 12), 0, 5265, 285, 585)
             .round()
             .fill(0xC0C0C0)
             .border(0xFFFFFF)
             .borderW(2)
      << row(Shape, indexed("Shape22", 14), 0, 5880, 285, 585)
             .round()
             .fill(0xC0C0C0)
             .border(0xFFFFFF)
             .borderW(2);
}

} // namespace

// Static because the constructor needs the table for its base class, before the SetForm part of
// the object exists.
QList<ControlRow> SetForm::layout()
{
    QList<ControlRow> t;
    workingArea(t);
    strips(t);
    return t;
}

SetForm::SetForm(QWidget *parent)
    : FormWindow(layout(), 9315, 6600, parent)
{
    setObjectName("setform");
    setWindowTitle("VELDA-SET");
    // Replaces the grey that the FormWindow constructor has set, so it has to run after it.
    setBackColor(vbColor(0xC00000));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size comes from the resize in the base constructor; fixing it makes it both minimum and
    // maximum.
    setFixedSize(size());
    setWindowIcon(programWindowIcon());
}
