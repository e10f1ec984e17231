/*
 * Edits one material in text fields that live as long as the page, while the layout around them is
 * rebuilt by redraw. The constructor fills the fields, typed reads them back, and save checks that
 * result and sends it. The fields hold the current state; material_ gives the starting values and
 * decides between item and compound. busy_ ties saving to drawing: it is set before the request
 * and cleared after it, each time followed by a redraw that shows or drops the progress bar and
 * sets the button's handler again.
 */
#include "ui/pages/materials/material_edit_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "session/sign_in.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/materials/material_text.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kMatRowRemoveGlyph = 58829;

// Positions in fields_. The order has to match the list built in the constructor, or texts end up
// in the wrong property.
enum MatField { kMatName, kMatForm, kMatStrength, kMatDose, kMatFreq, kMatDur, kMatInstr, kMatBase };

Field* materialField(const QString& key, const QString& text, bool ltr, const QString& hint = {}) {
    return page_parts::keyedField(key, text, {.hint = hint, .ltr = ltr});
}

}  // namespace

MaterialEditPage::MaterialEditPage(MedMaterial material, QWidget* parent)
    : PageFrame(parent), material_(std::move(material)) {
    setObjectName(QStringLiteral("materialEditPage"));
    id_ = material_.id.isEmpty() ? MedStore::newId() : material_.id;
    const MedMaterial& m = material_;
    // All eight fields are made for both kinds of material. The one a kind doesn't use, strength
    // for a compound and base for an item, stays a hidden child of the page.
    fields_ = {materialField(QStringLiteral("matName"), m.name, true),
               materialField(QStringLiteral("matForm"), m.form, false),
               materialField(QStringLiteral("matStrength"), m.strength, true),
               materialField(QStringLiteral("matDose"), m.dose, false),
               materialField(QStringLiteral("matFreq"), m.frequency, false),
               materialField(QStringLiteral("matDur"), m.duration, false),
               materialField(QStringLiteral("matInstr"), m.instructions, false),
               materialField(QStringLiteral("matBase"), m.base, true)};
    for (Field* f : fields_) f->setParent(this);
    for (const MedPart& p : m.parts) addRow(p);
    // A compound without parts starts with two blank rows to type in. Rows left without a name are
    // skipped by typed, so they are not saved.
    if (m.compound && m.parts.isEmpty()) {
        addRow({});
        addRow({});
    }
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    save_ = new Btn(L::t(QStringLiteral("mat.save")), BtnKind::success);
    save_->setObjectName(QStringLiteral("matSave"));
    save_->setFullWidth(true);
    row->addWidget(save_, 1);
    setFooter(new BottomBar(bar, QMargins(16, 10, 16, 10)));
    redraw();
}

void MaterialEditPage::addRow(const MedPart& part) {
    PartRow r{
        materialField(QStringLiteral("matPartName"), part.name, true, L::t(QStringLiteral("mat.partName"))),
        materialField(QStringLiteral("matPartAmount"), part.amount, true,
                      L::t(QStringLiteral("mat.partAmount"))),
        materialField(QStringLiteral("matPartUnit"), part.unit, true, L::t(QStringLiteral("mat.partUnit")))};
    for (Field* f : {r.name, r.amount, r.unit}) f->setParent(this);
    rows_.append(r);
}

void MaterialEditPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // The button sits in the footer, which redraw doesn't rebuild, so its label has to be
        // translated again here.
        if (save_) save_->setLabel(L::t(QStringLiteral("mat.save")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// The buttons that add and remove parts are inside the body that redraw replaces. Putting the
// redraw off lets their press handler finish before its own button is replaced.
void MaterialEditPage::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

MedMaterial MaterialEditPage::typed() const {
    MedMaterial m;
    m.id = id_;
    m.compound = material_.compound;
    m.name = fields_[kMatName]->text().trimmed();
    m.form = fields_[kMatForm]->text().trimmed();
    m.dose = fields_[kMatDose]->text().trimmed();
    m.frequency = fields_[kMatFreq]->text().trimmed();
    m.duration = fields_[kMatDur]->text().trimmed();
    m.instructions = fields_[kMatInstr]->text().trimmed();
    // Only the properties of the material's own kind are read. A part row counts by its name
    // alone: an amount of 5 with no name beside it is dropped.
    if (m.compound) {
        for (const PartRow& r : rows_)
            if (!r.name->text().trimmed().isEmpty())
                m.parts.append(
                    {r.name->text().trimmed(), r.amount->text().trimmed(), r.unit->text().trimmed()});
        m.base = fields_[kMatBase]->text().trimmed();
    } else {
        m.strength = fields_[kMatStrength]->text().trimmed();
    }
    return m;
}

void MaterialEditPage::redraw() {
    setHeader(new ClinicHeader(
        L::t(material_.compound ? QStringLiteral("mat.compound") : QStringLiteral("mat.item"))));
    // Everything is made anew but the fields, which keep what is typed in them.
    for (Field* f : fields_) {
        // The fields are taken back to the page before the old body is replaced; left inside it,
        // they would be lost with it, along with what was typed.
        f->setParent(this);
        f->hide();
    }
    for (const PartRow& r : rows_)
        for (Field* f : {r.name, r.amount, r.unit}) {
            f->setParent(this);
            f->hide();
        }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    auto* inner = new QWidget;
    auto* box = new QVBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    const auto add = [box](const char* caption, Field* f) {
        box->addWidget(new Labeled(L::t(QString::fromLatin1(caption)), f));
        // Needed because of the explicit hide above: Qt doesn't show such a child along with its
        // parent.
        f->show();
    };
    add("mat.name", fields_[kMatName]);
    add("mat.form", fields_[kMatForm]);
    if (material_.compound)
        box->addWidget(partsBlock());
    else
        add("mat.strength", fields_[kMatStrength]);
    add("med.rxDose", fields_[kMatDose]);
    add("med.rxFreq", fields_[kMatFreq]);
    add("med.rxDur", fields_[kMatDur]);
    add("med.rxInstr", fields_[kMatInstr]);
    if (busy_) box->addWidget(page_parts::busyBar(QStringLiteral("matSaving")));
    col->addWidget(new CoatCard(inner));
    col->addStretch();
    setBody(area);
    arm();
}

QWidget* MaterialEditPage::partsBlock() {
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("mat.parts")), 13.5, 600));
    QPointer<MaterialEditPage> self(this);
    for (int i = 0; i < rows_.size(); ++i) {
        const PartRow& r = rows_[i];
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(r.name, 5);
        line->addWidget(r.amount, 2);
        line->addWidget(r.unit, 2);
        for (Field* f : {r.name, r.amount, r.unit}) f->show();
        // The row is found again by its name field and not by its index, since an index goes
        // stale: once row 0 is removed, the former row 1 is row 0. The old buttons stay until the
        // delayed redraw, and a second press on the same one finds no match and removes nothing.
        Field* name = r.name;
        auto* remove = new IconBtn(kMatRowRemoveGlyph, [self, name] {
            if (!self) return;
            for (qsizetype at = 0; at < self->rows_.size(); ++at)
                if (self->rows_[at].name == name) {
                    const PartRow gone = self->rows_.takeAt(at);
                    // The fields are still laid out in the present body here, so they are deleted
                    // once control is back in the event loop.
                    for (Field* f : {gone.name, gone.amount, gone.unit}) f->deleteLater();
                    break;
                }
            self->redrawLater();
        });
        remove->setObjectName(QStringLiteral("matPartRemove-%1").arg(i));
        line->addWidget(remove);
        col->addLayout(line);
    }
    auto* more = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("mat.addPart")), BtnKind::ghost);
    more->setObjectName(QStringLiteral("matAddPart"));
    more->setOnPressed([self] {
        if (!self) return;
        // The new fields belong to the page at once but appear only when the redraw lays them out.
        self->addRow({});
        self->redrawLater();
    });
    col->addWidget(more, 0, Qt::AlignLeading);
    col->addWidget(new Labeled(L::t(QStringLiteral("mat.base")), fields_[kMatBase]));
    fields_[kMatBase]->show();
    return block;
}

// The button takes taps only while no request runs.
void MaterialEditPage::arm() {
    QPointer<MaterialEditPage> self(this);
    if (save_)
        save_->setOnPressed(busy_ ? std::function<void()>() : [self] {
            if (self) Uncaught::spawn(self->save());
        });
}

QCoro::Task<> MaterialEditPage::tell(QString text) {
    QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("mat.title")), std::move(text));
    co_await telling;
}

QCoro::Task<> MaterialEditPage::save() {
    // Also guards direct calls, as save is public and can be reached without the button.
    if (busy_) co_return;
    QPointer<MaterialEditPage> self(this);
    // Taken once, before the first wait, so the check and the request see the same texts even if
    // the fields change meanwhile.
    const MedMaterial m = typed();
    // A missing name is told before missing parts. A compound needs at least one named row, as
    // typed has already left out the others.
    if (m.name.isEmpty() || (m.compound && m.parts.isEmpty())) {
        QCoro::Task<> telling =
            tell(L::t(m.name.isEmpty() ? QStringLiteral("mat.needName") : QStringLiteral("mat.needPart")));
        co_await telling;
        co_return;
    }
    busy_ = true;
    redraw();
    const QString json = QString::fromStdString(material_text::payload(m).dump());
    // The JSON is captured by value, so the request doesn't depend on the page still existing. An
    // empty result is treated below as success, and a text as the message to show.
    QCoro::Task<std::optional<QString>> saving = request_outcome::sendChange(
        [json] { return ApiClient::materialSave(json); }, QStringLiteral("MaterialEditPage.Save"),
        [](Js) -> QCoro::Task<> {
            QCoro::Task<> reloading = SignIn::loadEssentials();
            co_await reloading;
        });
    const std::optional<QString> message = co_await saving;
    // The page may have been closed during the request; its members must not be touched then.
    if (!self) co_return;
    busy_ = false;
    redraw();
    if (!message) {
        // Pops only while this page is on top, because pop would otherwise close whatever page
        // lies above it.
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
        co_return;
    }
    QCoro::Task<> telling = tell(*message);
    co_await telling;
}
