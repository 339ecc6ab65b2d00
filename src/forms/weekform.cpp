/*
 * Describes the two-week window and its six side panels as one flat table of control rows, which
 * the constructor gives to FormWindow. layout() first adds direct children of the window, then
 * calls one helper for each group; every helper appends to the same list, so the order of the
 * calls is the order of the rows. Rows refer to their parent, label or cover by name, and a
 * parent's row stands before the rows placed in it. stateHolderTexts() runs one of the helpers
 * again by itself, so its texts come from the same rows as the window.
 */
#include "forms/weekform.h"

#include "forms/images.h"

#include <QIcon>
#include <QPixmap>

using namespace forms;

namespace {

using enum Kind;

// Starts with Sunday, so index 0 is the red day and index 6 the blue one wherever this list is
// used: in the two week columns and in the heads of the month calendar.
const QStringList weekdays{"日", "月", "火", "水", "木", "金", "土"};

// Adds the twelve captions of the command strip. They stand in the same left-to-right order as the
// shapes of commandStripShapes(), so entry k here lies over shape k there; moving or inserting a
// command means changing both.
void commandStripLabels(QList<ControlRow> &t)
{
    struct Cmd
    {
        const char *name;
        const char *caption;
        int left, top, width, height;
        // Empty means that no text colour is set on the row, which is different from 0x0, an
        // explicit black, as "Calender" has.
        std::optional<quint32> text;
    };
    const Cmd cmds[] = {
        {"Label10", "New", 255, 20, 675, 195, {}},
        {"Label18", "Open", 960, 20, 675, 225, 0xFFFFFF},
        {"Label19", "Save As", 1665, 20, 675, 220, 0xFFFFFF},
        {"Label20", "Category", 2370, 20, 675, 220, 0xFFFFFF},
        {"Label26", "Setting", 3075, 20, 675, 220, 0xFFFFFF},
        {"Label14", "Small", 3780, 20, 675, 220, 0xFFFFFF},
        {"Label21", "LastYear", 4800, 20, 675, 220, {}},
        {"Label22", "Calender", 5505, 15, 675, 225, 0x0},
        {"Label23", "Calc", 6210, 20, 675, 220, 0xFFFFFF},
        {"Label24", "Search", 6945, 10, 675, 225, 0xFFFFFF},
        {"Label25", "TEL", 7635, 20, 675, 220, 0xFFFFFF},
        {"Label15", "Close", 8325, 20, 675, 220, 0xFFFFFF},
    };
    for (const Cmd &c : cmds) {
        // The row is held in a variable so that the optional colour can still be added before it
        // goes into the list.
        auto r = row(Label, c.name, c.left, c.top, c.width, c.height, c.caption)
                     .font(Face::SER, 6.75)
                     .centred()
                     .transp();
        // Reading an empty optional would be undefined, so the colour is fetched only where the
        // table gives one.
        if (c.text)
            r.text(*c.text);
        t << r;
    }
}

// Adds the rounded backgrounds of the command strip. They have to come after the captions in the
// window's front-to-back order, or they would hide them.
void commandStripShapes(QList<ControlRow> &t)
{
    // One fill for each command, by position. The numbers are &H00BBGGRR: 0xFF at the end is pure
    // red, while 0x800000 at index 4 is a dark blue.
    const quint32 fills[12] = {0xE0E0E0, 0x8080, 0x404040, 0x8000,   0x800000, 0x80,
                               0xFFFF,   0x80FF, 0x800080, 0x808000, 0x40C0,   0xFF};
    for (int k = 0; k < 12; ++k) {
        // Two groups of six with a step of 705, that is 675 of width and 30 of gap. Shape 5 starts
        // at 270 + 3525 = 3795 and ends at 4470; shape 6 starts afresh at 4800, which leaves a
        // wider gap of 330 between the groups.
        const int left = k <= 5 ? 270 + 705 * k : 4800 + 705 * (k - 6);
        t << row(Shape, indexed("Shape7", k), left, 15, 675, 260)
                 .round()
                 .fill(fills[k])
                 .border(0xFFFFFF);
    }
}

// Adds the numbers 1 to 12 down both margins and the four arrows in the lower corners. Arrows 0
// and 1 go back and 2 and 3 go forward, but the vertical order differs: on the left the year arrow
// (0) is above the week arrow (1), on the right the week arrow (2) is below the year arrow (3).
void marginLabels(QList<ControlRow> &t)
{
    // Left margin, indices 0 to 11, with the caption one above the index. The step of 405 puts
    // index 11, caption 12, at 4905.
    for (int k = 0; k < 12; ++k)
        t << row(Label, indexed("label9", k), 5, 450 + 405 * k, 225, 375, QString::number(k + 1))
                 .font(Face::SER, 6.75, true)
                 .centred()
                 .transp();
    // The right-hand labels are not evenly spaced (465 to 840 is 375, 840 to 1245 is 405), so
    // their tops are listed instead of calculated.
    const int rightTops[12] = {465,  840,  1245, 1665, 2070, 2475,
                               2880, 3300, 3690, 4080, 4500, 4890};
    // The right margin continues the same control array, so the index must be shifted twice: k =
    // 12 reads rightTops[0] and shows 1, k = 23 reads rightTops[11] and shows 12. Index 21,
    // caption 10, is 180 wide instead of 195, 12 pixels against 13.
    for (int k = 12; k < 24; ++k)
        t << row(Label, indexed("label9", k), 9090, rightTops[k - 12], k == 21 ? 180 : 195, 360,
                 QString::number(k - 11))
                 .font(Face::SER, 6.75, true)
                 .centred()
                 .transp();
    // The arrows show only their signs; assistive technology gets what they do.
    t << row(Label, indexed("Label16", 0), 15, 5340, 225, 600, "<<")
             .says("前の年")
             .font(Face::G, 9)
             .text(0x0)
             .transp()
      << row(Label, indexed("Label16", 1), 15, 5940, 270, 570, "<")
             .says("前の週")
             .font(Face::G, 9, true)
             .centred()
             .transp()
      << row(Label, indexed("Label16", 2), 9045, 5925, 285, 630, ">")
             .says("次の週")
             .font(Face::G, 9, true)
             .centred()
             .transp()
      << row(Label, indexed("Label16", 3), 9060, 5325, 255, 570, ">>")
             .says("次の年")
             .font(Face::G, 9)
             .centred()
             .transp();
}

// Adds the backgrounds of the margins, after marginLabels() so that numbers and arrows stay in
// front. The 24 shapes behind the numbers start hidden, Shape1 0 to 11 on the left and Shape3 0 to
// 11 on the right; the four behind the arrows start visible.
void marginShapes(QList<ControlRow> &t)
{
    for (int k = 0; k < 12; ++k)
        t << row(Shape, indexed("Shape1", k), 15, 450 + 405 * k, 285, 375)
                 .hide()
                 .round()
                 .fill(0xC0C0C0)
                 .border(0xFFFFFF);
    for (int k = 0; k < 12; ++k)
        t << row(Shape, indexed("Shape3", k), 9000, 450 + 405 * k, 285, 375)
                 .hide()
                 .round()
                 .fill(0xC0C0C0)
                 .border(0xFFFFFF);
    // The corners run left, right, then left, right one step lower, and continue Shape1 at 12.
    // This is not the order of the arrows: Label16 0, 1, 2 and 3 lie on Shape1 12, 14, 15 and 13.
    // Code that goes from an arrow to its background must map the index, not add 12.
    const int corners[4][2] = {{15, 5310}, {9000, 5310}, {15, 5925}, {9000, 5925}};
    for (int i = 0; i < 4; ++i)
        t << row(Shape, indexed("Shape1", 12 + i), corners[i][0], corners[i][1], 285, 585)
                 .round()
                 .fill(0xC0C0C0)
                 .border(0xFFFFFF)
                 .borderW(2);
}

// Adds labels that are part of the window but out of sight. Those marked outside have a top beyond
// the window height of 6600; Label2 and Label7 lie within the area of Panel3D1 and are covered by
// it. They have a helper of their own because stateHolderTexts() needs exactly these rows without
// the rest, so a label added here also reaches that function.
void stateHolderLabels(QList<ControlRow> &t)
{
    t << row(Label, "Label2", 1515, 6120, 7245, 270, "Label2").covered("Panel3D1")
      << row(Label, "Label5", 540, 7110, 1605, 225, "Label5").outside()
      << row(Label, "Label6", 555, 6825, 1530, 270, "Label6").outside()
      << row(Label, "Label7", 1830, 6255, 5730, 300, "").covered("Panel3D1")
      << row(Label, "Label8", 1725, 8025, 6915, 330, "Label8").outside()
      << row(Label, "Label11", 2220, 6780, 1200, 330, "Label11").outside()
      << row(Label, "Label27", 5580, 6780, 2685, 195, "COPY")
             .outside()
             .font(Face::G, 9, true)
             .text(0x0)
             .boxed()
             .centred()
             .transp()
      << row(Label, "Label28", 8865, 6825, 315, 360, "").outside()
      << row(Label, "Label29", 7605, 7140, 870, 345, "Label29").outside()
      << row(Label, "Label30", 9660, 6915, 1425, 300, "Label30").outside()
      << row(Label, "Label33", 6285, 7155, 855, 345, "Label33").outside()
      << row(Label, "Label34", 9720, 7470, 1830, 285, "Label34").outside()
      << row(Label, "inpLabel1", 1215, 7605, 2295, 345, "").outside()
      << row(Label, "inpLabel3", 3645, 7650, 1770, 345, "Label3").outside()
      << row(Label, "inpLabel4", 5535, 7695, 1200, 270, "Label4").outside();
}

// Fills Panel3D1 with two weeks side by side. One index k ties the parts of a day together: List1,
// Label12 and Label1 with the same k are its entries, weekday and day number. 0 to 6 is the left
// week, 7 to 13 the right one, both from Sunday.
void weekView(QList<ControlRow> &t)
{
    // Rows placed in a container are positioned from its corner, not from the window's: Label17 at
    // 0, 30 sits at the top left of Panel3D2, which itself is at 1365, 150 in this panel.
    const QString p = "Panel3D1";
    t << row(Panel3D, "Panel3D2", 1365, 150, 1620, 240).in(p).font(Face::M, 9, true).says("日付")
      << row(Label, "Label17", 0, 30, 1620, 195)
             .says("今日の週")
             .in("Panel3D2")
             .font(Face::G, 9, true)
             .text(0xFF0000)
             .centred()
             .transp()
      << row(Panel3D, "Panel3D3", 3060, 150, 900, 240).in(p).font(Face::G, 9).text(0x0).says("時刻")
      << row(Label, "Label13", 0, 17, 915, 195)
             .says("時刻")
             .in("Panel3D3")
             .font(Face::G, 9)
             .text(0xFFFF)
             .centred()
             .transp();
    for (int k = 0; k < 14; ++k) {
        // The half is chosen by k and the line by k % 7. For k = 9 the list is in the right column
        // at 5295, third line, top 450 + 810 * 2 = 2070.
        const int left = k <= 6 ? 600 : 5295;
        t << row(ListBox, indexed("List1", k), left, 450 + 810 * (k % 7), 3420, 810)
                 .in(p)
                 .font(Face::M, 9.75)
                 .back(0xFFFFFF)
                 .says("その日の予定");
    }
    // Tops of the weekday signs, shared by both weeks. The steps are mostly 810 but also 800 and
    // 820, so a formula would shift some of them.
    const int headTops[7] = {870, 1680, 2490, 3300, 4100, 4910, 5730};
    for (int k = 0; k < 14; ++k) {
        auto r = row(Label, indexed("Label12", k), k <= 6 ? 240 : 4920, headTops[k % 7], 225, 225,
                     weekdays[k % 7])
                     .in(p)
                     .font(Face::M, 9)
                     .centred()
                     .transp();
        // Sundays (k = 0 and 7) are red, Saturdays (k = 6 and 13) blue; the other days get no
        // colour of their own here.
        if (k % 7 == 0)
            r.text(0xFF);
        else if (k % 7 == 6)
            r.text(0xFF0000);
        t << r;
    }
    t << row(Label, "Label4", 5160, 105, 3585, 300)
             .says("2週目の年月")
             .in(p)
             .font(Face::TNR, 15, true)
             .rightAligned()
             .transp();
    for (int k = 0; k < 14; ++k) {
        // The right week subtracts 7 to start again at the top and sits 15 twips, one pixel,
        // lower: k = 2 has its top at 2070, k = 9 at 2085.
        auto r = k <= 6 ? row(Label, indexed("Label1", k), 135, 450 + 810 * k, 405, 360)
                        : row(Label, indexed("Label1", k), 4830, 465 + 810 * (k - 7), 405, 360);
        // No caption is given, as the day numbers depend on the week shown. The %1 stays in the
        // description as a place for the number; it must be kept when the wording changes.
        r.in(p).font(Face::TNR, 15, true).back(0xFFFFFF).boxed().centred().says("%1日");
        if (k == 0 || k == 7)
            r.text(0xFF);
        else if (k == 6 || k == 13)
            r.text(0xFF0000);
        t << r;
    }
    // The picture fills the space between the weeks: the left lists end at 600 + 3420 = 4020, the
    // picture takes 4125 to 4740, and the right day numbers start at 4830.
    t << row(Picture, "Image1", 4125, 75, 615, 6030).in(p).image(Image::DecorBitmap, true)
      << row(Label, "Label3", 105, 105, 1215, 300)
             .says("1週目の年月")
             .in(p)
             .font(Face::TNR, 15, true)
             .text(0x0)
             .transp();
}

// Fills the panel for the same weeks of another year: seven days, each a list and a number with
// the same index, below two scroll bars for week and year.
void lastYearPanel(QList<ControlRow> &t)
{
    // The constant is the one that names the panel's own row in layout(), so the link from child
    // to parent holds if the text of the name changes. The other side panel helpers do the same.
    const QString p = sidepanel::lastYear;
    // HScroll2 moves by 7 between -35 and 35, so it stays on whole weeks, five either way. It
    // spans 1420 to 1900, inside the 1190 to 2150 of HScroll1 at the same height; because the two
    // overlap, their order in the table matters.
    t << row(HScroll, "HScroll2", 1420, 105, 480, 270).in(p).range(-35, 35, 7, 7).says("表示する週")
      << row(HScroll, "HScroll1", 1190, 105, 960, 270).in(p).range(-2, 1, 1, 1).says("表示する年");
    // Lists and day numbers use the same formula for the top, which keeps them level. The last
    // list, k = 6, starts at 5280 and ends at 6090, within the panel height of 6180.
    for (int k = 0; k < 7; ++k)
        t << row(ListBox, indexed("lastList1", k), 525, 420 + 810 * k, 3420, 810)
                 .in(p)
                 .font(Face::M, 9.75)
                 .back(0xFFFFFF)
                 .says("その日の予定");
    t << row(Button, "lastCommand3", 2160, 120, 1788, 252, "Close").in(p).font(Face::TNR, 9);
    for (int k = 0; k < 7; ++k)
        t << row(Label, indexed("lastLabel1", k), 60, 420 + 810 * k, 405, 360)
                 .in(p)
                 .font(Face::TNR, 15, true)
                 .text(0x8000)
                 .back(0xC0C0C0)
                 .boxed()
                 .centred()
                 .says("%1日");
    t << row(Label, "lastLabel3", 0, 65, 1365, 300)
             .says("年月")
             .in(p)
             .font(Face::TNR, 15, true)
             .text(0x8000)
             .transp();
}

// Fills the search panel: three combo boxes on top, the list of results, and below it the selected
// entry with its date and the buttons.
void searchPanel(QList<ControlRow> &t)
{
    const QString p = sidepanel::search;
    // The rows are not in screen order. From left to right the combo boxes are serCombo1 at 0,
    // serCombo2 at 1515 and serCombo3 at 3030; only the middle one takes typed words, the outer
    // two are limited to their lists. For serLabel1 outside means outside this panel: its top of
    // 6315 is beyond the height of 6210.
    t << row(Button, "Command1", 2670, 5160, 1300, 261, "Save As").in(p).font(Face::TNR, 9)
      << row(ComboBox, "serCombo3", 3030, 477, 990, 330)
             .in(p)
             .font(Face::PM, 9)
             .listOnly()
             .says("年で探す")
      << row(ComboBox, "serCombo2", 1515, 477, 1470, 330)
             .in(p)
             .font(Face::PM, 9)
             .imeOn()
             .says("サブ項目か言葉で探す")
      << row(Button, "serCommand1", 1310, 5160, 1300, 261, "Jump").in(p).font(Face::TNR, 9)
      << row(Button, "serCommand2", 1950, 120, 2000, 260, "Close").in(p).font(Face::TNR, 9)
      << row(ComboBox, "serCombo1", 0, 477, 1470, 330)
             .in(p)
             .font(Face::PM, 9)
             .listOnly()
             .says("項目で探す")
      << row(ListBox, "serList1", 0, 855, 4005, 3990)
             .in(p)
             .font(Face::M, 9)
             .sort()
             .linesFromModel()
             .says("見つかった予定")
      << row(Label, "serLabel2", 0, 5490, 4020, 570, "")
             .says("選んだ予定")
             .in(p)
             .font(Face::M, 9)
             .back(0xFFFFFF)
             .boxed()
      << row(Label, "serLabel3", 0, 5165, 1260, 255, "")
             .says("選んだ予定の日付")
             .in(p)
             .font(Face::M, 10.5)
             .back(0xFFFFFF)
             .boxed()
             .centred()
      << row(Label, "serLabel1", 165, 6315, 4830, 315, "Label1").in(p).outside();
}

// Fills the panel for entering and changing an appointment: date and time, category and
// sub-category, the text, and the buttons that act on them.
void inputPanel(QList<ControlRow> &t)
{
    const QString p = sidepanel::input;
    // labelled() may name a row that comes later, as inpHScroll1 does with inplabel5. The spelling
    // must match that row, and the names here mix "inpLabel" and "inplabel". The scroll bar runs
    // from 0 to 720, which is 72 small steps of 10 or 12 large ones of 60. The delete button
    // starts disabled and inplabel2 starts hidden.
    t << row(ComboBox, "inpCombo1", 2340, 1515, 1605, 300)
             .in(p)
             .font(Face::M, 9)
             .text(0x0)
             .imeOn()
             .says("サブ項目")
      << row(HScroll, "inpHScroll1", 30, 1500, 1575, 300)
             .in(p)
             .range(0, 720, 10, 60)
             .labelled("inplabel5")
      << row(ComboBox, "inpCombo2", 2340, 810, 1605, 300)
             .in(p)
             .font(Face::M, 9)
             .text(0x0)
             .imeOn()
             .says("項目")
      << row(Option3D, "inpOption3D2", 1725, 1605, 555, 210, "PM").in(p).font(Face::G, 9).text(0x0)
      << row(Option3D, "inpOption3D1", 1710, 1380, 540, 195, "AM").in(p).font(Face::G, 9).text(0x0)
      << row(TextBox, "inpText1", 30, 1980, 3945, 1680)
             .in(p)
             .font(Face::M, 12)
             .text(0x0)
             .back(0xFFFFFF)
             .multi()
             .imeOn()
             .says("予定の内容")
      << row(Button, "inpCommand6", 2055, 5380, 1905, 465, "削除").in(p).font(Face::M, 9).off()
      << row(Button, "inpCommand5", 30, 5380, 1900, 465, "キャンセル").in(p).font(Face::M, 9)
      << row(Button, "inpcommand3", 30, 4440, 3945, 735, "登録・変更").in(p).font(Face::M, 9)
      << row(Button, "inpCommand4", 2760, 3860, 1200, 315, "Paste").in(p).font(Face::TNR, 6.75)
      << row(Button, "inpCommand2", 1410, 3860, 1200, 315, "Copy").in(p).font(Face::TNR, 6.75)
      << row(Button, "inpCommand1", 30, 3860, 1200, 315, "Clear").in(p).font(Face::TNR, 6.75)
      << row(Label, "inpLabel9", 30, 840, 1620, 285, "")
             .labelled("inpLabel6")
             .in(p)
             .font(Face::M, 12)
             .text(0x0)
             .back(0xFFFFFF)
             .boxed()
             .centred()
      << row(Label, "inpLabel6", 30, 585, 975, 240, "日付").in(p).font(Face::M, 9).transp()
      << row(Label, "inplabel5", 30, 1260, 435, 195, "時間").in(p).font(Face::M, 9).transp()
      << row(Label, "inplabel2", 660, 1290, 660, 225, "")
             .in(p)
             .font(Face::TNR, 9)
             .back(0xC0C0C0)
             .hide()
             .rightAligned()
             .labelled("inplabel5");
}

// Fills the phone book panel: name search, list, the selected name and number, and two frames with
// the options for the port and for tone or pulse dialling.
void phonePanel(QList<ControlRow> &t)
{
    const QString p = sidepanel::phone;
    // The index of ComPrt is not the port number less one: 0, 1, 2 and 3 stand for COM1, COM3,
    // COM2 and COM4, so the port has to be taken from the attached text. teleText2, teleLabel2 and
    // teleLabel4 belong to the panel but lie beyond its 4095 by 6105 twips. Change and delete
    // start disabled, insert does not.
    t << row(Button, "teleCommand2", 1950, 120, 2000, 260, "Close").in(p).font(Face::TNR, 9)
      << row(TextBox, "teleText4", 3420, 5550, 240, 330)
             .in(p)
             .font(Face::TNR, 9, true)
             .imeOff()
             .labelled("Label32")
      << row(Button, "teleCommand5", 2685, 4890, 1200, 315, "挿入").in(p).font(Face::M, 9)
      << row(Button, "teleCommand4", 1410, 4890, 1200, 315, "削除").in(p).font(Face::M, 9).off()
      << row(Button, "teleCommand3", 135, 4890, 1200, 315, "変更").in(p).font(Face::M, 9).off()
      << row(Button, "teleCommand1", 2895, 4095, 960, 720, "TEL").in(p).font(Face::M, 12)
      << row(TextBox, "teleText3", 585, 4485, 2250, 300)
             .in(p)
             .font(Face::PG, 9)
             .text(0xFF0000)
             .imeOff()
             .labelled("Label31")
      << row(TextBox, "teleText2", 4200, 3345, 2700, 300)
             .in(p)
             .font(Face::PG, 9)
             .text(0xFF0000)
             .outside()
             .imeOn()
      << row(TextBox, "teleText1", 165, 510, 2370, 285)
             .in(p)
             .font(Face::M, 9)
             .imeOn()
             .labelled("teleLabel1")
      << row(Frame3D, "teleFrame3D1", 1425, 5280, 1725, 675, "通信ポート")
             .in(p)
             .font(Face::M, 6.75)
             .text(0x0)
      << row(Option3D, indexed("ComPrt", 0), 100, 210, 795, 240, "COM1")
             .in("teleFrame3D1")
             .font(Face::M, 9)
             .text(0x0)
             .attached("COM1")
      << row(Option3D, indexed("ComPrt", 1), 900, 210, 795, 225, "COM3")
             .in("teleFrame3D1")
             .font(Face::M, 9)
             .text(0x0)
             .attached("COM3")
      << row(Option3D, indexed("ComPrt", 2), 100, 432, 792, 228, "COM2")
             .in("teleFrame3D1")
             .font(Face::M, 9)
             .text(0x0)
             .attached("COM2")
      << row(Option3D, indexed("ComPrt", 3), 900, 420, 795, 210, "COM4")
             .in("teleFrame3D1")
             .font(Face::M, 9)
             .text(0x0)
             .attached("COM4")
      << row(Frame3D, "teleFrame3D2", 210, 5280, 1095, 675, "設定")
             .in(p)
             .font(Face::M, 6.75)
             .text(0x0)
      << row(Option3D, "teleOption3D1", 110, 195, 825, 225, "Tone")
             .in("teleFrame3D2")
             .font(Face::M, 9)
             .text(0x0)
             .attached("Tone")
      << row(Option3D, "teleOption3D2", 110, 420, 840, 225, "Pulse")
             .in("teleFrame3D2")
             .font(Face::M, 9)
             .text(0x0)
             .attached("Pulse")
      << row(ListBox, "telelist1", 168, 852, 3720, 3096)
             .in(p)
             .font(Face::M, 9)
             .back(0xFFFFFF)
             .sort()
             .says("電話帳")
      << row(Label, "teleLabel34", 195, 4140, 2655, 285, "")
             .in(p)
             .font(Face::PM, 12)
             .boxed()
             .says("名前")
      << row(Label, "teleLabel4", 2070, 6765, 870, 210, "0").in(p).outside()
      << row(Label, "teleLabel2", 540, 6780, 1020, 240, "-1").in(p).outside()
      << row(Label, "teleLabel1", 180, 300, 1335, 195, "検索名前の入力")
             .in(p)
             .font(Face::M, 9)
             .transp()
      << row(Label, "Label31", 180, 4545, 375, 225, "TEL")
             .in(p)
             .font(Face::PG, 9, true)
             .back(0xC0C0C0)
      << row(Label, "Label32", 3315, 5325, 405, 225, "外線").in(p).font(Face::PG, 9).back(0xC0C0C0);
}

// Fills the calendar panel: a month sheet in its own inner panel above, and a frame below that
// calculates a date a number of days away.
void calendarPanel(QList<ControlRow> &t)
{
    const QString p = sidepanel::calendar;
    const QString g = "calendPanel3D1";
    t << row(Panel3D, g, 420, 855, 3165, 3615).in(p).text(0x0).says("月のカレンダー")
      << row(VScroll, "calendVScroll2", 2640, 3060, 390, 390)
             .in(g)
             .range(-50, 70, 1, 1)
             .says("表示する年")
      << row(Button, "calendCommand6", 2445, 315, 510, 255, ">>").in(g).font(Face::TNR, 6.75)
      << row(Button, "calendCommand5", 1095, 315, 510, 255, "<<").in(g).font(Face::TNR, 6.75)
      << row(Button, "today", 1650, 315, 750, 255, "Today").in(g).font(Face::SER, 6.75);
    // Tops of the six weeks; the steps are 420 or 435, to go with the differing cell heights
    // below.
    const int rowTops[6] = {930, 1350, 1785, 2220, 2640, 3060};
    // Six weeks of seven days are enough for any month: 31 days starting on a Saturday fill the
    // indices 6 to 36.
    for (int k = 0; k < 42; ++k) {
        const int r = k / 7;
        const int c = k % 7;
        // Weeks 1 and 2 are 405 high instead of 390 because the step below them is 435; in each
        // case 30 twips stay free between the lines, as between the columns. Cell 16 is week 2,
        // column 2: left 120 + 840 = 960, top 1785.
        auto cell = row(Label, indexed("calendLabel13", k), 120 + 420 * c, rowTops[r], 390,
                        r == 1 || r == 2 ? 405 : 390)
                        .in(g)
                        .font(Face::TNR, 12)
                        .back(0xFFFFFF)
                        .centred()
                        .says("%1日");
        if (c == 0)
            cell.text(0xFF);
        else if (c == 6)
            cell.text(0xFF0000);
        // The last three places of the bottom line are taken by the year label and its scroll bar,
        // which has exactly the position of cell 41. No date is lost, as a month ends at index 36
        // at the latest.
        if (k >= 39)
            cell.hide();
        t << cell;
    }
    t << row(Label, "calendlabel2", 1860, 3105, 690, 330)
             .in(g)
             .font(Face::TNR, 12, true)
             .text(0x0)
             .back(0xC0C0C0)
             .centred()
             .says("%1年");
    // The names do not rise with the weekday: calendLabel15 is Sunday and calendLabel14 Monday.
    // They are therefore listed, in step with headLefts and weekdays.
    const char *heads[7] = {"calendLabel15", "calendLabel14", "calendLabel16", "calendLabel17",
                            "calendLabel18", "calendLabel19", "calendLabel20"};
    const int headLefts[7] = {150, 555, 990, 1395, 1830, 2250, 2655};
    for (int i = 0; i < 7; ++i) {
        auto h = row(Label, heads[i], headLefts[i], 675, 345, 210, weekdays[i])
                     .in(g)
                     .font(Face::M, 9)
                     .back(0xC0C0C0)
                     .centred();
        if (i == 0)
            h.text(0xFF);
        else if (i == 6)
            h.text(0xFF0000);
        t << h;
    }
    // The month number lies in the inner panel, but the Close button belongs to the side panel
    // itself and is positioned from that one's corner.
    t << row(Label, "calendLabel21", 120, 150, 810, 440)
             .in(g)
             .font(Face::TNR, 18, true)
             .text(0x0)
             .back(0xFFFFFF)
             .boxed()
             .centred()
             .says("%1月")
      << row(Button, "calendCommand2", 1950, 120, 2000, 260, "Close").in(p).font(Face::TNR, 9);
    const QString f = "calendFrame3D1";
    // Year, month and day start empty and the distance starts at 0; the scroll bar allows 365 days
    // either way. The last rows are children of the side panel again: three lie behind the month
    // sheet, and calendLabel5 is beyond the right edge, 4920 against 4095. The label calendLabel3
    // shows the text "today" but is not the button of that name.
    t << row(Frame3D, f, 435, 4620, 3135, 1185, "日付の計算").in(p).font(Face::M, 9).text(0x0)
      << row(HScroll, "calendHScroll1", 1995, 375, 1035, 285)
             .in(f)
             .range(-365, 365, 1, 10)
             .says("何日後")
      << row(Button, "calendCommand1", 1560, 780, 1500, 260, "Jump").in(f).font(Face::TNR, 9)
      << row(Label, "calendLabel1", 105, 405, 450, 240, "")
             .in(f)
             .font(Face::TNR, 9)
             .transp()
             .says("%1年")
      << row(Label, "calendLabel4", 720, 405, 240, 240, "")
             .in(f)
             .font(Face::TNR, 9)
             .transp()
             .says("%1月")
      << row(Label, "calendLabel6", 1110, 405, 240, 240, "")
             .in(f)
             .font(Face::TNR, 9)
             .transp()
             .says("%1日")
      << row(Label, "calendLabel7", 1560, 390, 435, 255, "0")
             .says("%1日後")
             .in(f)
             .font(Face::TNR, 9)
             .boxed()
             .rightAligned()
             .transp()
      << row(Label, "calendLabel8", 240, 795, 1200, 255, "")
             .says("計算した日付")
             .in(f)
             .font(Face::TNR, 9)
             .back(0xFFFFFF)
             .boxed()
             .centred()
      << row(Line, "calendLine1", 675, 420, 600, 600).in(f)
      << row(Line, "calendLine2", 1020, 435, 960, 600).in(f)
      << row(Label, "calendLabel12", 1050, 2685, 660, 555, "Label12").in(p).covered(g)
      << row(Label, "calendLabel3", 1155, 2430, 795, 345, "today").in(p).covered(g)
      << row(Label, "calendLabel5", 4920, 5385, 855, 345, "Label5").in(p).outside()
      << row(Label, "calendLabel24", 1155, 2070, 1020, 345, "").in(p).covered(g);
}

// Fills the panel for categories with two frames of the same build, the upper for categories and
// the lower for sub-categories: a list in four columns, three buttons and the number of entries
// left.
void categoryPanel(QList<ControlRow> &t)
{
    const QString p = sidepanel::category;
    const QString f1 = "catFrame3D1";
    const QString f2 = "catFrame3D2";
    // The two text boxes start disabled and to the right of the panel, beyond its width of 4095.
    // Their limit of 8 bytes agrees with the hint in catLabel1, four full-width characters, as
    // each of these takes two bytes in code page 932. In both frames change and delete start
    // disabled, while add is enabled from the start.
    t << row(TextBox, "catText2", 4365, 3720, 1185, 330)
             .says("サブ項目")
             .in(p)
             .font(Face::M, 9)
             .outside()
             .off()
             .atMostBytes(8)
             .imeOn()
      << row(TextBox, "catText1", 4290, 1800, 1185, 330)
             .says("項目")
             .in(p)
             .font(Face::M, 9)
             .outside()
             .off()
             .atMostBytes(8)
             .imeOn()
      << row(Button, "catCommand3", 1950, 120, 2000, 260, "Close").in(p).font(Face::TNR, 9)
      << row(Frame3D, f1, 45, 765, 3990, 2595, "入力項目の設定")
             .in(p)
             .font(Face::G, 9)
             .text(0xFF0000)
      << row(Button, "catCommand5", 2730, 2000, 1005, 360, "追加").in(f1).font(Face::M, 9)
      << row(Button, "catCommand2", 1485, 2000, 1005, 360, "削除").in(f1).font(Face::M, 9).off()
      << row(Button, "catCommand1", 210, 2000, 1005, 360, "変更").in(f1).font(Face::M, 9).off()
      << row(ListBox, "catList1", 150, 390, 3750, 930).in(f1).font(Face::M, 9).cols(4).says("項目")
      << row(Label, "catLabel3", 2250, 1620, 315, 255, "")
             .in(f1)
             .font(Face::TNR, 12)
             .back(0xC0C0C0)
             .labelled("catLabel4")
      << row(Label, "catLabel4", 1300, 1660, 960, 180, "残り項目数")
             .in(f1)
             .font(Face::M, 9)
             .back(0xC0C0C0)
      << row(Frame3D, f2, 30, 3435, 3990, 2595, "サブ項目の設定")
             .in(p)
             .font(Face::G, 9)
             .text(0xFF0000)
      << row(ListBox, "catList2", 165, 390, 3750, 930)
             .in(f2)
             .font(Face::M, 9)
             .cols(4)
             .says("サブ項目")
      << row(Button, "catCommand8", 2760, 2000, 1005, 360, "追加").in(f2).font(Face::M, 9)
      << row(Button, "catCommand7", 1500, 2000, 1005, 360, "削除").in(f2).font(Face::M, 9).off()
      << row(Button, "catCommand6", 240, 2000, 1005, 360, "変更").in(f2).font(Face::M, 9).off()
      << row(Label, "catLabel9", 1300, 1660, 960, 180, "残り項目数")
             .in(f2)
             .font(Face::M, 9)
             .back(0xC0C0C0)
      << row(Label, "catLabel8", 2250, 1620, 315, 255, "")
             .in(f2)
             .font(Face::TNR, 12)
             .back(0xC0C0C0)
             .labelled("catLabel9")
      << row(Label, "catLabel35", 4275, 4440, 195, 420, "0").in(p).outside()
      << row(Label, "catLabel2", 4260, 975, 990, 285, "Label2").in(p).outside()
      << row(Label, "catLabel1", 45, 435, 1875, 210, "項目は全角４文字まで")
             .in(p)
             .font(Face::M, 9)
             .text(0x0)
             .back(0xC0C0C0)
      << row(Label, "catLabel10", 4245, 3045, 855, 330, "Label10").in(p).outside();
}

} // namespace

// Static, because the constructor calls it to feed its base class, at a time when there is no
// window object to call it on. The six side panels have left edges from 9465 up, beyond the window
// width of 9315, so they start out of view.
QList<ControlRow> WeekForm::layout()
{
    QList<ControlRow> t;
    // Children of the window, front to back.
    t << row(PlainPanel, sidepanel::lastYear, 9585, 375, 4095, 6180).back(0xC0C0C0).says("去年の週")
      << row(ListBox, "List3", 3060, 7140, 2130, 300).outside() << timer("Timer1", 1000)
      << row(Panel3D, "Panel3D1", 195, 240, 8910, 6330).says("2週間の予定")
      << row(ListBox, "List2", 1710, 4830, 7230, 840).covered("Panel3D1").sort()
      << row(PlainPanel, sidepanel::search, 9735, 60, 4095, 6210).back(0xC0C0C0).says("検索")
      << row(PlainPanel, sidepanel::input, 9810, 225, 4095, 6105)
             .back(0xC0C0C0)
             .says("スケジュールの登録・変更")
      << row(PlainPanel, sidepanel::phone, 10020, 195, 4095, 6105).back(0xC0C0C0).says("電話帳")
      << row(PlainPanel, sidepanel::calendar, 9930, 165, 4095, 6180)
             .back(0xC0C0C0)
             .says("カレンダー")
      << row(PlainPanel, sidepanel::category, 9465, 330, 4095, 6180)
             .back(0xC0C0C0)
             .says("入力項目の設定");
    // The captions must precede the shapes of the strip and the margins here, since earlier rows
    // are in front.
    commandStripLabels(t);
    marginLabels(t);
    stateHolderLabels(t);
    commandStripShapes(t);
    marginShapes(t);
    // From here on the helpers fill containers whose own rows were added above.
    weekView(t);
    lastYearPanel(t);
    searchPanel(t);
    inputPanel(t);
    phonePanel(t);
    calendarPanel(t);
    categoryPanel(t);
    return t;
}

// Builds only the out-of-sight labels of the window itself; those inside side panels, such as
// serLabel1 or teleLabel4, are not among them.
QMap<QString, QByteArray> WeekForm::stateHolderTexts()
{
    QList<ControlRow> t;
    stateHolderLabels(t);
    return hiddenLabelTexts(t);
}

// The names stand in the same order as the panel rows in layout(); a new side panel needs an entry
// in both.
QStringList WeekForm::sidePanels()
{
    return {sidepanel::lastYear, sidepanel::search,   sidepanel::input,
            sidepanel::phone,    sidepanel::calendar, sidepanel::category};
}

// The table is passed on with a size of 9315 by 6600 twips, 621 by 440 pixels, which is the
// visible part only.
WeekForm::WeekForm(QWidget *parent)
    : FormWindow(layout(), 9315, 6600, parent)
{
    setObjectName("weekly");
    // CustomizeWindowHint switches off the default title bar set, so each wanted part is named.
    // The maximise button is left out, in keeping with the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(programWindowIcon());
}
