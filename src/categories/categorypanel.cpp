/*
 * Runs the side panel in which the user edits two lists of category items, main and sub, each a
 * Half of the form's controls with the same handlers. Edits live in the list widgets until the
 * panel closes: preparePanel() fills them and remembers table and path, editedTable() builds a
 * table from them, and closePanel() saves that. In between, markChanged() sets the changed label
 * to "1" and starts the timer for autoSave(), which writes the file but leaves m_table alone. New
 * and changed texts come through a dialog that ends in dialogOk().
 */
#include "categories/categorypanel.h"

#include "base/cp932.h"
#include "categories/categorytable.h"
#include "forms/bytelist.h"
#include "forms/formlabel.h"
#include "forms/inpcategform.h"
#include "forms/textboxrules.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "platform/services/prompter.h"
#include "settings/settings.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <utility>

// dialogOk() tells a change from an addition by comparing the dialog's window title with these, so
// the two titles of a half must differ.
const QString CategoryPanel::changeMainTitle = QStringLiteral("入力項目の変更");
const QString CategoryPanel::addMainTitle = QStringLiteral("入力項目の追加");
const QString CategoryPanel::changeSubTitle = QStringLiteral("サブ項目の変更");
const QString CategoryPanel::addSubTitle = QStringLiteral("サブ項目の追加");

namespace {

const QString registerTitle = QStringLiteral("入力項目の登録");

} // namespace

CategoryPanel::CategoryPanel(WeekForm &form, MainState &state, CategoryTable &table,
                             QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
    , m_table(table)
{
    m_main = halfOf(form, {"catList1", "catLabel2", "catLabel3", "catText1", "catCommand1",
                           "catCommand2", "catCommand5"});
    m_main.changeTitle = changeMainTitle;
    m_main.addTitle = addMainTitle;

    m_sub = halfOf(form, {"catList2", "catLabel10", "catLabel8", "catText2", "catCommand6",
                          "catCommand7", "catCommand8"});
    m_sub.changeTitle = changeSubTitle;
    m_sub.addTitle = addSubTitle;
    m_sub.sub = true;

    m_changed = form.need<FormLabel>("catLabel35");

    // The handlers keep a pointer to the Half, so it has to be the member itself, with its
    // controls already set; a local copy would leave them dangling.
    connectHalf(m_main);
    connectHalf(m_sub);
    connect(form.need<QPushButton>("catCommand3"), &QPushButton::clicked, this,
            &CategoryPanel::closePanel);

    m_autoSave = state.services.timers.oneShot([this] { autoSave(); });

    state.loadCategories.set([this] { loadCategories(); });
    state.FillCategoryBoxes.set([this] { fillCategoryBoxes(); });
    state.fillSearchCategoryBoxes.set(
        [this] { m_state.fillSearchItemBoxes(m_table.mainItems(), m_table.subItems()); });
    state.prepareCategoryPanel.set([this] { preparePanel(); });
}

CategoryPanel::~CategoryPanel()
{
    // The dialog's parent is the form, so it would outlive this panel if left open.
    if (m_dialog)
        delete m_dialog.data();
}

CategoryPanel::Half CategoryPanel::halfOf(const WeekForm &form, const HalfNames &names)
{
    Half h;
    h.list = form.need<QListWidget>(names.list);
    h.position = form.need<FormLabel>(names.position);
    h.count = form.need<FormLabel>(names.count);
    h.text = form.need<QLineEdit>(names.text);
    h.change = form.need<QPushButton>(names.change);
    h.remove = form.need<QPushButton>(names.remove);
    h.add = form.need<QPushButton>(names.add);
    return h;
}

void CategoryPanel::connectHalf(Half &h)
{
    Half *half = &h;
    // The count label holds the free places, not the items, so Add goes off at 0.
    connect(h.count, &FormLabel::changed, this,
            [half] { half->add->setEnabled(half->count->caption().toInt() != 0); });
    connect(h.list, &QListWidget::itemClicked, this, [half](QListWidgetItem *item) {
        // The position label is the store for the chosen row: the change, remove and dialog code
        // read the number back from its caption.
        half->position->setCaption(QString::number(half->list->row(item)));
        half->text->setText(item->text());
        // Set here as well as in textChanged: QLineEdit sends no signal when the new text equals
        // the old one, and for an empty item the signal would leave both buttons off.
        half->change->setEnabled(true);
        half->remove->setEnabled(true);
    });
    connect(h.text, &QLineEdit::textChanged, this, [half](const QString &t) {
        half->change->setEnabled(!t.isEmpty());
        half->remove->setEnabled(!t.isEmpty());
    });
    connect(h.change, &QPushButton::clicked, this, [this, half] {
        // The item's own bytes come first; the text box stands in when there is no such row, and
        // text that CP932 cannot hold gives an empty dialog. A caption that is no number reads as
        // row 0.
        const QListWidgetItem *item = half->list->item(half->position->caption().toInt());
        openDialog(*half, half->changeTitle,
                   item ? bytelist::bytes(item)
                        : cp932::fromUnicode(half->text->text()).value_or(QByteArray()));
    });
    connect(h.add, &QPushButton::clicked, this,
            [this, half] { openDialog(*half, half->addTitle, {}); });
    connect(h.remove, &QPushButton::clicked, this, [this, half] { removeItem(*half); });
}

void CategoryPanel::loadCategories()
{
    m_table.load(settingsFilePath(m_state.settings, m_state.settings.CATEGORYFILE));
}

void CategoryPanel::fillCategoryBoxes()
{
    const QList<QByteArray> mains = m_table.mainItems();
    const QList<QByteArray> subs = m_table.subItems();
    m_state.fillInputItemBoxes(mains, subs);
    m_state.fillSearchItemBoxes(mains, subs);
}

void CategoryPanel::fillList(Half &h, const QList<QByteArray> &items)
{
    h.list->clear();
    for (const QByteArray &s : items)
        bytelist::append(h.list, s);
    updateCount(h);
}

void CategoryPanel::updateCount(Half &h)
{
    // With 3 items in the list the label shows HalfCount - 3. Call this after a change in the
    // number of items, since the Add button follows the label.
    h.count->setCaption(QString::number(CategoryTable::HalfCount - h.list->count()));
}

void CategoryPanel::deselect(Half &h)
{
    h.list->clearSelection();
    h.list->setCurrentRow(-1, QItemSelectionModel::Clear);
    h.change->setEnabled(false);
    h.remove->setEnabled(false);
}

void CategoryPanel::preparePanel()
{
    fillList(m_main, m_table.mainItems());
    fillList(m_sub, m_table.subItems());
    // The edits belong to this file and this table, whatever file the settings name later.
    m_editBase = m_table;
    m_editPath = categoryPath();
}

QString CategoryPanel::categoryPath() const
{
    return settingsFilePath(m_state.settings, m_state.settings.CATEGORYFILE);
}

CategoryTable CategoryPanel::editedTable() const
{
    // Built on m_editBase and not on m_table: once another file's items are in m_table, the edits
    // would be put on top of the wrong table.
    CategoryTable edited = m_editBase;
    edited.setMainItems(bytelist::lines(m_main.list));
    edited.setSubItems(bytelist::lines(m_sub.list));
    return edited;
}

bool CategoryPanel::isOpen() const
{
    return panelslot::isOpen(m_form.need(sidepanel::category));
}

void CategoryPanel::markChanged()
{
    m_changed->setCaption("1");
    // A running timer is left alone, so a steady run of edits cannot keep putting the save off;
    // the save reads the lists when it fires and takes in the later edits too.
    if (!m_autoSave->isActive())
        m_autoSave->start(1000);
}

void CategoryPanel::autoSave()
{
    const QString path = m_editPath;
    // The label stays "1" after a save here, because closePanel() still has to bring the edits
    // into m_table.
    if (!isOpen() || m_changed->caption() != QLatin1String("1") || path.isEmpty())
        return;
    // The table itself changes at Close only; the file the edits were made for gets the image
    // Close will write.
    QString error;
    // A run of failed saves is reported once: exchange returns the old value, so the first failure
    // sees false and reports, while later ones see true. A save that works, or closing the panel,
    // arms the report again.
    if (editedTable().save(path, &error))
        m_autoSaveQuiet = false;
    else if (!std::exchange(m_autoSaveQuiet, true))
        reportSaveFailed(path, error);
}

void CategoryPanel::reportSaveFailed(const QString &path, const QString &error)
{
    m_state.services.prompter.refuse(
        QStringLiteral("入力項目の保存"),
        QStringLiteral("項目ファイルに書き込めませんでした。\n%1\n%2\n"
                       "入力した項目はこのまま使えますが、ファイルには保存されていません。")
            .arg(path.isEmpty() ? QStringLiteral("(ファイル名がありません)") : path, error));
}

void CategoryPanel::openDialog(Half &h, const QString &title, const QByteArray &text)
{
    if (m_dialog)
        delete m_dialog.data();
    auto *dlg = new InpCategForm(&m_form);
    m_dialog = dlg;
    m_dialogHalf = &h;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setWindowTitle(title);
    auto *edit = dlg->need<QLineEdit>("Text1");
    // More than 8 bytes shows red: the text will be cut when it is stored.
    forms::redOverBytes(edit, 8);
    forms::selectAllOnFocus(edit);
    edit->setText(cp932::toUnicode(text));
    connect(dlg->need<QPushButton>("Command1"), &QPushButton::clicked, this,
            &CategoryPanel::dialogOk);

    // Centred over the right half of the main window; the sub items' dialog stands lower,
    // over their half of the panel.
    const QRect main = m_form.window()->frameGeometry();
    const int L = main.x() * forms::twipsPerPixel, T = main.y() * forms::twipsPerPixel;
    const int W = main.width() * forms::twipsPerPixel;
    const int H = main.height() * forms::twipsPerPixel;
    const int w = dlg->width() * forms::twipsPerPixel, hh = dlg->height() * forms::twipsPerPixel;
    // In twips, L 0, W 12000 and w 4000 give 6000 + (6000 - 4000) / 2 = 7000, so the dialog spans
    // 7000 to 11000, centred on 9000.
    const int left = L + W / 2 + (W / 2 - w) / 2;
    // With T 0, H 9000 and hh 2000 the main items' dialog starts at 3000, its middle a quarter of
    // its height above the window's; the sub items' starts at 5750, its middle at 6750, three
    // quarters down.
    const int top = h.sub ? T + (H + H / 2 - hh) / 2 : T + (H - hh / 2 - hh) / 2;
    dlg->move(forms::twipsToPx(left), forms::twipsToPx(top));
    dlg->show();
    edit->setFocus();
}

void CategoryPanel::dialogOk()
{
    InpCategForm *dlg = m_dialog;
    Half *hp = m_dialogHalf;
    if (!dlg || !hp)
        return;
    Half &h = *hp;
    const QString typed = dlg->need<QLineEdit>("Text1")->text();
    const std::optional<QByteArray> bytes = cp932::fromUnicode(typed);
    if (!bytes) {
        // Never stored as a substitute: the user corrects the text in the open dialog.
        m_state.services.prompter.refuse(registerTitle,
                                         QStringLiteral("この文字は項目に使えません: %1\n"
                                                        "文字を確認してください")
                                             .arg(cp932::firstUnencodable(typed)));
        return;
    }
    // From here the panel counts as changed even when the text is empty and no item is touched;
    // text that cannot be encoded has returned above without a mark.
    markChanged();
    const QString title = dlg->windowTitle();
    if (title == h.changeTitle) {
        if (!bytes->isEmpty()) {
            // The new item takes the old one's row, so the number of items stays the same and
            // updateCount() is not needed.
            const int row = h.position->caption().toInt();
            if (row >= 0 && row < h.list->count()) {
                delete h.list->takeItem(row);
                bytelist::insert(h.list, row, CutCategoryText(*bytes));
            }
            deselect(h);
            h.text->setText(QString());
        }
    } else if (title == h.addTitle) {
        if (!bytes->isEmpty()) {
            if (h.count->caption().toInt() > 0) {
                bytelist::append(h.list, CutCategoryText(*bytes));
                updateCount(h);
                h.text->setText(QString());
                deselect(h);
            }
        } else {
            m_state.services.prompter.refuse(registerTitle,
                                             QStringLiteral("項目の入力を確認してください"));
            deselect(h);
        }
    }
    // Both are cleared first, so a dialog that is closing is not taken for the open one; close()
    // then deletes it through WA_DeleteOnClose.
    m_dialog = nullptr;
    m_dialogHalf = nullptr;
    dlg->close();
}

void CategoryPanel::removeItem(Half &h)
{
    // A refused delete still counts as a change.
    markChanged();
    const int row = h.position->caption().toInt();
    if (!(h.list->count() > row) || row < 0)
        return;
    if (!m_state.services.prompter.askDelete(QStringLiteral("入力項目の削除"),
                                             QStringLiteral("削除しますか？")))
        return;
    delete h.list->takeItem(row);
    updateCount(h);
    deselect(h);
    h.text->setText(QString());
    // The save that came due while the question was open wrote the list without this delete.
    markChanged();
}

void CategoryPanel::closePanel()
{
    // Stopped first: this method does the last save itself, and a pending one could come due while
    // a message below is open.
    m_autoSave->stop();
    m_autoSaveQuiet = false;
    const bool open = isOpen();
    if (m_changed->caption() == QLatin1String("1") && open) {
        const QString path = m_editPath;
        QString error;
        if (path == categoryPath()) {
            m_table = editedTable();
            m_state.resetSearchPanel();
            fillCategoryBoxes();
            // The table and the boxes already hold the new items; only the file is behind.
            if (!m_table.save(path, &error))
                reportSaveFailed(path, error);
        } else {
            // Another category file was chosen while the panel held edits: the table holds that
            // file's items now. The edits go into the file they were made for, never into the
            // new one.
            m_state.resetSearchPanel();
            fillCategoryBoxes();
            if (editedTable().save(path, &error)) {
                m_state.services.prompter.message(
                    {QStringLiteral("入力項目の保存"),
                     QStringLiteral("入力項目の変更は、変更を始めたときの項目ファイルに"
                                    "保存しました。\n%1\n"
                                    "これからは新しく指定された項目ファイルの項目を使います。")
                         .arg(QDir::toNativeSeparators(path)),
                     Prompter::Buttons::Ok, Prompter::Icon::Information, Prompter::Answer::Ok});
            } else {
                reportSaveFailed(path, error);
            }
        }
    }
    if (open) {
        panelslot::closePanel(m_form, sidepanel::category);
        // Emptied only now, as editedTable() above reads these lists.
        m_main.list->clear();
        m_sub.list->clear();
        m_main.text->setText(QString());
        m_sub.text->setText(QString());
    }
    m_changed->setCaption("0");
}
