#include "ui/pics/pic_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/body/body_areas.h"
#include "nuv_ui/body/body_figure.h"
#include "nuv_ui/body/body_painter.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/catalogues/pic_store.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"
#include "ui/pics/card_photo.h"
#include "ui/pics/med_icons.h"
#include "ui/pics/photo_pick.h"
#include "ui/pics/pic_avatar.h"

namespace {

constexpr int kPicDialogWidth = 460;
constexpr int kPicPreviewSide = 84;
constexpr int kPicPendingGlyph = 58386;

// A round choice of the dialog, drawn by the dialog's own painter.
class PicChoice : public KitTap {
  public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PicChoice(QSize size, Painter painter, std::function<void()> onTap, bool round = true)
        : painter_(std::move(painter)), round_(round) {
        setFixedSize(size);
        setOnTap(std::move(onTap));
    }

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        if (round_) {
            path.addEllipse(QRectF(rect()));
        } else {
            path.addRoundedRect(QRectF(rect()), 12, 12);
        }
        return path;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        painter_(p, QRectF(rect()));
        paintHighlight(p);
    }

  private:
    Painter painter_;
    bool round_;
};

// A circle with its fill and border, the border inside the rectangle.
void picRing(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border, double width) {
    p.setPen(width > 0 ? QPen(border, width) : Qt::NoPen);
    p.setBrush(fill);
    const double in = width / 2;
    p.drawEllipse(r.adjusted(in, in, -in, -in));
}

QWidget* picHeading(const QString& key) {
    auto* t = new KitText(L::t(key), [] { return T::semi(13.5); });
    return t;
}

}  // namespace

PicDialog::PicDialog(QWidget* context, Item item)
    : KitDialog(context, QStringLiteral("picDialog"), item.title), item_(std::move(item)) {
    setMaximumWidth(kPicDialogWidth);
    clinic_ = AppSession::clinicScope().section(u':', 0, 0);
    const std::optional<MedPic> entry = PicStore::of(clinic_, item_.kind, item_.itemId);
    if (entry && (MedIcons::of(entry->icon) || BodyAreas::isBody(entry->icon))) icon_ = entry->icon;
    color_ = entry ? int(entry->color) : 0;
    stored_ = entry ? PicStore::photo(clinic_, *entry) : std::nullopt;
    hasStored_ = entry && entry->hasPhoto();

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("picScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMinimumWidth(kPicDialogWidth - 48);
    scroll_->setMinimumHeight(480);
    // The dialog's card colour shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    setContent(scroll_);

    QPointer<PicDialog> self(this);
    if (!isUser()) {
        Btn* back = addButton(QStringLiteral("picDefault"), L::t(QStringLiteral("pic.default")), 0);
        back->setOnPressed([self] {
            if (self) self->reset();
        });
        actions_ << back;
    }
    actions_ << addButton(QStringLiteral("picCancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    Btn* saving = addButton(QStringLiteral("picSave"), L::t(QStringLiteral("med.save")), 0);
    saving->setOnPressed([self] {
        if (self) Uncaught::spawn(self->save());
    });
    actions_ << saving;
    redraw();
}

bool PicDialog::isUser() const {
    return item_.kind == QLatin1String("user");
}

void PicDialog::dropPhoto() {
    new_.reset();
    mode_ = hasStored_ ? removePhoto : keepPhoto;
}

void PicDialog::pickIcon(const QString& name) {
    icon_ = name;
    dropPhoto();
    redraw();
}

void PicDialog::pickColor(int index) {
    color_ = index;
    dropPhoto();
    redraw();
}

void PicDialog::toggleArea(BodyArea area) {
    BodyAreaSet areas = BodyAreas::isBody(icon_) ? BodyAreas::parse(icon_) : BodyAreaSet();
    if (areas.contains(area)) {
        areas.remove(area);
    } else if (area == BodyArea::full) {
        areas = BodyAreaSet{BodyArea::full};
    } else {
        areas.remove(BodyArea::full);
        areas.insert(area);
    }
    icon_ = BodyAreas::code(areas);
    dropPhoto();
    redraw();
}

void PicDialog::reset() {
    icon_.clear();
    color_ = 0;
    dropPhoto();
    redraw();
}

QCoro::Task<> PicDialog::takePhoto() {
    QPointer<PicDialog> self(this);
    const QString title = item_.title;
    std::exception_ptr failure;
    std::optional<QByteArray> square;
    bool chosen = false;
    try {
        auto picking = card_photo::pick(this, title);
        const std::optional<QByteArray> bytes = co_await picking;
        if (!self || !bytes) co_return;
        chosen = true;
        auto making = photo_pick::avatarOnWorker(*bytes);
        square = co_await making;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure || (chosen && !square)) {
        auto telling = dialogs::alert(
            this, title, failure ? Crash::describe(failure) : L::t(QStringLiteral("pic.notImage")));
        co_await telling;
        co_return;
    }
    new_ = square;
    mode_ = newPhoto;
    redraw();
}

QCoro::Task<> PicDialog::save() {
    if (busy_) co_return;
    QPointer<PicDialog> self(this);
    busy_ = true;
    redraw();
    // Copied: a dismissed dialog's save still reaches the session and the store.
    const Item item = item_;
    const QString clinic = clinic_;
    const int mode = mode_;
    const std::optional<QByteArray> photo = mode == newPhoto ? new_ : std::nullopt;
    const bool user = isUser();
    Js reply;
    std::exception_ptr failure;
    try {
        auto asking = ApiClient::picSave(
            item.kind, item.itemId, user ? 0 : color_, user ? QString() : icon_,
            photo ? std::optional<QString>(card_photo::jpegDataUrl(*photo)) : std::nullopt, mode);
        reply = co_await asking;
        if (request_outcome::accepted(reply)) {
            QList<MedPic> pics;
            for (const Js& j : reply.list(QStringLiteral("pics"))) {
                MedPic pic = MedPic::fromJs(j);
                if (!pic.ref.isEmpty()) pics << pic;
            }
            MedEssentials med = AppSession::med();
            med.pics = pics;
            med.picsSent = true;
            AppSession::setMed(med);
            auto keeping = PicStore::keepSaved(clinic, item.kind, item.itemId, pics, photo);
            co_await keeping;
            if (self) done(QDialog::Accepted);
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QString message;
    if (!failure) {
        message = request_outcome::refusalText(reply, QStringLiteral("error"));
    } else if (request_outcome::isNetwork(failure)) {
        message = L::t(QStringLiteral("mat.online"));
    } else {
        message = Crash::describe(failure);
    }
    if (!self) co_return;
    busy_ = false;
    redraw();
    auto telling = dialogs::alert(this, item.title, message);
    co_await telling;
}

void PicDialog::redraw() {
    const int scrolled = scroll_->verticalScrollBar()->value();
    // Taken out first: the scroll area would delete it at once, while a tap on one of its own
    // controls may be what asked for the redraw.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    QWidget* body = content();
    scroll_->setWidget(body);
    body->setAutoFillBackground(false);
    // The new body is laid out on the next turn; the position comes back then.
    QPointer<QScrollArea> area(scroll_);
    QTimer::singleShot(0, this, [area, scrolled] {
        if (area) area->verticalScrollBar()->setValue(scrolled);
    });
    for (Btn* b : actions_) b->setEnabled(!busy_);
}

QWidget* PicDialog::content() {
    auto* body = new QWidget;
    body->setEnabled(!busy_);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 4, 8, 8);
    col->setSpacing(12);
    col->addWidget(preview(), 0, Qt::AlignHCenter);
    if (!item_.name.isEmpty()) {
        auto* name = new KitText(item_.name, [] { return T::semi(14); });
        name->setObjectName(QStringLiteral("picName"));
        name->setMaxLines(2);
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
    }
    QPointer<PicDialog> self(this);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    auto* file = new Btn(L::t(QStringLiteral("pic.file")), BtnKind::ghost);
    file->setObjectName(QStringLiteral("picFile"));
    file->setOnPressed([self] {
        if (self) Uncaught::spawn(self->takePhoto());
    });
    row->addWidget(file);
    if (photoShown()) {
        auto* drop = new Btn(L::t(QStringLiteral("pic.removePhoto")), BtnKind::ghost);
        drop->setObjectName(QStringLiteral("picRemove"));
        drop->setTextColor(C::danger());
        drop->setOnPressed([self] {
            if (!self) return;
            self->dropPhoto();
            self->redraw();
        });
        row->addWidget(drop);
    }
    row->addStretch();
    col->addWidget(buttons);
    if (!isUser()) {
        col->addWidget(picHeading(QStringLiteral("pic.icon")));
        col->addWidget(iconGrid());
    }
    if (item_.kind == QLatin1String("srv")) {
        col->addWidget(picHeading(QStringLiteral("body.title")));
        col->addWidget(new KitText(L::t(QStringLiteral("body.pick")), [] { return T::reg(12, C::muted()); }));
        col->addWidget(areaChips());
    }
    if (!isUser()) {
        col->addWidget(picHeading(QStringLiteral("pic.color")));
        col->addWidget(colorRow());
    }
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("picBusy")));
    col->addStretch();
    return body;
}

QWidget* PicDialog::preview() {
    const std::optional<QByteArray> shown = mode_ == newPhoto    ? new_
                                            : mode_ == keepPhoto ? stored_
                                                                 : std::nullopt;
    if (!shown && photoShown()) {
        // The stored photo is not on this device yet.
        auto* pending = new PicChoice(QSize(kPicPreviewSide, kPicPreviewSide),
                                      [](QPainter& p, const QRectF& r) {
                                          picRing(p, r, C::accentSoft(), C::accentSoft(), 0);
                                          glyph::paint(p, r, kPicPendingGlyph, 42, C::accent());
                                      },
                                      {});
        pending->setObjectName(QStringLiteral("picPreview"));
        return pending;
    }
    PicAvatar::Spec spec{item_.kind, item_.itemId, item_.defaultIcon, item_.name, kPicPreviewSide};
    auto* avatar = new PicAvatar(spec);
    avatar->setObjectName(QStringLiteral("picPreview"));
    MedPic chosen;
    chosen.kind = item_.kind;
    chosen.ref = item_.itemId;
    chosen.icon = icon_;
    chosen.color = color_;
    avatar->showChosen(chosen, shown);
    return avatar;
}

QWidget* PicDialog::iconGrid() {
    auto* grid = new QWidget;
    auto* flow = new FlowLayout(grid, 8, 8);
    const QString marked = icon_.isEmpty() ? item_.defaultIcon : icon_;
    const bool photo = photoShown();
    QPointer<PicDialog> self(this);
    for (const MedIcon& icon : MedIcons::all()) {
        const bool on = !photo && icon.name == marked;
        const int color = color_;
        const int code = icon.glyph;
        auto* choice = new PicChoice(
            QSize(42, 42),
            [on, color, code](QPainter& p, const QRectF& r) {
                if (on) {
                    picRing(p, r, PicColors::soft(color), PicColors::of(color), 2);
                } else {
                    picRing(p, r, C::coatShade(), C::line(), 1);
                }
                glyph::paint(p, r, code, 24, on ? PicColors::of(color) : C::muted());
            },
            [self, name = icon.name] {
                if (self) self->pickIcon(name);
            });
        choice->setObjectName(QStringLiteral("picIcon-") + icon.name);
        choice->setToolTip(L::t(MedIcons::tipKey(icon.name)));
        choice->setAccessibleName(L::t(MedIcons::tipKey(icon.name)));
        flow->addWidget(choice);
    }
    return grid;
}

QWidget* PicDialog::areaChips() {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    const BodyAreaSet chosen =
        !photoShown() && BodyAreas::isBody(icon_) ? BodyAreas::parse(icon_) : BodyAreaSet();
    QPointer<PicDialog> self(this);
    for (BodyArea area : body_area::all()) {
        const bool on = chosen.contains(area);
        const QColor ink = PicColors::of(color_);
        const QColor soft = PicColors::soft(color_);
        const QString label = L::t(body_area::textKey(area));
        auto* chip = new PicChoice(
            QSize(74, 64),
            [on, ink, soft, label, area](QPainter& p, const QRectF& r) {
                QPainterPath box;
                box.addRoundedRect(r.adjusted(1, 1, -1, -1), 12, 12);
                p.fillPath(box, on ? soft : C::coatShade());
                p.strokePath(box, QPen(on ? ink : C::line(), on ? 2 : 1));
                p.save();
                p.translate((r.width() - 40) / 2, 4);
                BodyPainter(BodyAreaSet{area}, ink, BodyFigure::baseColor()).paint(p, QSizeF(40, 40));
                p.restore();
                p.setPen(on ? C::ink() : C::muted());
                p.setFont(T::reg(11.5).font());
                p.drawText(QRectF(2, 46, r.width() - 4, 16), Qt::AlignCenter,
                           p.fontMetrics().elidedText(label, Qt::ElideRight, int(r.width() - 4)));
            },
            [self, area] {
                if (self) self->toggleArea(area);
            },
            false);
        chip->setObjectName(QStringLiteral("picBody-") + body_area::name(area));
        chip->setAccessibleName(label);
        flow->addWidget(chip);
    }
    return chips;
}

QWidget* PicDialog::colorRow() {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8);
    const bool photo = photoShown();
    QPointer<PicDialog> self(this);
    for (int i = 0; i < 10; ++i) {
        const bool on = !photo && i == color_;
        auto* dot = new PicChoice(
            QSize(30, 30),
            [on, i](QPainter& p, const QRectF& r) {
                picRing(p, r, PicColors::of(i), C::ink(), on ? 2.5 : 0);
                if (on) glyph::paint(p, r, glyph::kTick, 16, Qt::white);
            },
            [self, i] {
                if (self) self->pickColor(i);
            });
        dot->setObjectName(QStringLiteral("picColor-%1").arg(i));
        flow->addWidget(dot);
    }
    return row;
}
