// VisitPage: the devices used in the visit, adding a use and the way to the clinic's device list.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/equipment/device_kinds.h"
#include "ui/pages/equipment/devices_page.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/devices_none_hint.h"
#include "ui/parts/fold_card.h"
#include "ui/pics/pic_avatar.h"

namespace {

// Builds the list of devices used in the visit, each with an editable result, and runs the two
// flows behind its buttons: picking a device from the clinic's list and opening that list's page.
// The rows are drawn from form_.deviceRows and their handlers write back to it by row number, so a
// removal or an addition has to be followed by a redraw that numbers the rows anew. After an
// addition the view also scrolls back to the card, one event loop turn after the redraw.
constexpr int kDevRemoveGlyph = 57676;  // "close"
constexpr int kDevListGlyph = 58166;    // "devices_other"

}  // namespace

// A department that is not found in the session gives an empty string in its place, so the lookup
// result is tested before its name is read.
QString VisitPage::deviceEntry(const MedDeviceItem& device) {
    const auto dept = AppSession::med().dept(device.deptId);
    return format::joinDot(
        {device.name, device_kinds::label(device.kind), dept ? dept->name : QString(), device.room});
}

QWidget* VisitPage::devicesBody() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // The handlers below hold the page through QPointer, which turns null when the page is
    // destroyed, so a late call ends at its first test.
    QPointer<VisitPage> self(this);
    for (int i = 0; i < form_.deviceRows.size(); ++i) {
        const MedDeviceUse& use = form_.deviceRows[i];
        const QString suffix = QStringLiteral("-") + QString::number(i);
        auto* name = new KitText(use.Name, [] { return T::semi(13.5); });
        name->setObjectName(QStringLiteral("devName") + suffix);
        auto* at =
            new KitText(use.At ? format::ymd(*use.At) + QLatin1Char(' ') + format::hm(*use.At) : QString(),
                        [] { return T::reg(12, C::muted()); });
        at->setLtr(true);
        auto* head = new QWidget;
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(8);
        headRow->addWidget(name);
        // The stretch gives the time label the spare width even when a use has no time and the
        // text is empty, which keeps the remove button at the row's end.
        headRow->addWidget(at, 1);
        if (!viewOnly_) {
            auto* remove = new IconBtn(kDevRemoveGlyph, [self, i] {
                // The number was fixed when the row was drawn. With three rows, once one is
                // removed, the old row 2 fails 2 < 2 and its tap does nothing until the redraw
                // renumbers the rows.
                if (!self || i >= self->form_.deviceRows.size()) return;
                self->form_.deviceRows.removeAt(i);
                self->markEdited();
                self->redrawSoon();
            });
            remove->setIconSize(18);
            remove->setObjectName(QStringLiteral("devRemove") + suffix);
            headRow->addWidget(remove);
        }
        auto* result = new Area(use.Result, viewOnly_, 13);
        result->setObjectName(QStringLiteral("devResult") + suffix);
        // Typing updates the row without a redraw, which would replace the very field being typed
        // in.
        connect(result, &Field::changed, this, [self, i](const QString& typed) {
            if (!self || i >= self->form_.deviceRows.size()) return;
            self->form_.deviceRows[i].Result = typed;
            self->markEdited();
        });
        auto* inner = new QWidget;
        auto* innerBox = new QVBoxLayout(inner);
        innerBox->setContentsMargins(0, 0, 0, 0);
        innerBox->setSpacing(6);
        innerBox->addWidget(head);
        innerBox->addWidget(new Labeled(L::t(QStringLiteral("dev.result")), result));
        box->addWidget(new EdgeBox(inner, QMargins(10, 8, 10, 10)));
    }
    // This is about the clinic's list, not this visit's uses: earlier uses are still listed when
    // it is empty. With no clinic devices the hint shows, plus a button for an administrator who
    // may edit; with devices but no uses, the visit hint shows.
    const bool hasDevices = !AppSession::med().devices.isEmpty();
    if (!viewOnly_ && hasDevices) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("dev.add")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("addDevice"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->addDevice());
        });
        box->addWidget(add, 0, Qt::AlignLeading);
    }
    if (!hasDevices) {
        box->addWidget(devicesNoneHint());
        if (AppSession::isAdmin() && !viewOnly_) {
            auto* open = new Btn(L::t(QStringLiteral("dev.title")), BtnKind::ghost);
            open->setIcon(kDevListGlyph);
            open->setObjectName(QStringLiteral("openDevices"));
            open->setOnPressed([self] {
                if (self) Uncaught::spawn(self->openDevicesPage());
            });
            box->addWidget(open, 0, Qt::AlignLeading);
        }
    } else if (form_.deviceRows.isEmpty()) {
        auto* none =
            new KitText(L::t(QStringLiteral("dev.visitHint")), [] { return T::reg(12.5, C::muted()); });
        none->setObjectName(QStringLiteral("devVisitHint"));
        box->addWidget(none);
    }
    return col;
}

QCoro::Task<> VisitPage::addDevice() {
    QPointer<VisitPage> self(this);
    // The sheet answers with an index, so a copy is kept across the wait: the index then still
    // points at the entry shown, even if the session's list changes meanwhile.
    const QList<MedDeviceItem> devices = AppSession::med().devices;
    QStringList entries;
    dialogs::SheetOptions options;
    for (const MedDeviceItem& d : devices) {
        entries << deviceEntry(d);
        options.leading << PicAvatar::device(d, 30);
    }
    auto choosing = dialogs::actionSheet(this, L::t(QStringLiteral("dev.pick")), entries, options);
    const std::optional<int> chosen = co_await choosing;
    // The page is tested first, as it may have been closed while the sheet was open; a sheet left
    // without a choice changes nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= devices.size()) co_return;
    MedDeviceUse use;
    use.DevId = devices[*chosen].id;
    // The name is stored beside the id, and devicesBody draws the row from it without looking the
    // device up again.
    use.Name = devices[*chosen].name;
    use.At = Clock::now();
    form_.deviceRows.append(use);
    markEdited();
    redraw();
    // The new card has no final position until its layout has run, so scrolling waits for the
    // event loop. Passing the page as context drops the timer if the page goes first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->showDevices();
    });
}

void VisitPage::showDevices() {
    // Looked up by name on each call, because a redraw may have replaced the card since the last
    // one.
    auto* card = findChild<FoldCard*>(QStringLiteral("foldCard-devices"));
    if (!card || !scroll_) return;
    // The card's top at a tenth of the visible height.
    const int top = card->mapTo(scroll_->widget(), QPoint()).y();
    // With the card at 900 and a viewport 600 high this scrolls to 840. For a card near the top
    // the result can be negative, and the scroll bar limits it to its own range.
    scroll_->verticalScrollBar()->setValue(top - scroll_->viewport()->height() / 10);
}

QCoro::Task<> VisitPage::openDevicesPage() {
    QPointer<VisitPage> self(this);
    auto showing = dialogs::push(this, new DevicesPage);
    co_await showing;
    // The clinic's list may have changed on that page, and both the hint and the add button depend
    // on it.
    if (self) redraw();
}
