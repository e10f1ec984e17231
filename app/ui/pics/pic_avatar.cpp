#include "ui/pics/pic_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>

#include "core/async/on_worker.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/body/body_areas.h"
#include "nuv_ui/body/body_figure.h"
#include "nuv_ui/body/body_painter.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "sync/catalogues/pic_store.h"
#include "ui/pics/image_bytes.h"
#include "ui/pics/med_icons.h"

namespace {
constexpr int kAvatarNoInitialGlyph = 59389;
}  // namespace

PicAvatar::PicAvatar(Spec spec, QWidget* parent) : KitWidget(parent), spec_(std::move(spec)) {
    setFixedSize(qRound(spec_.size), qRound(spec_.size));
    setAccessibleName(spec_.label);
    connect(&PicStore::changed(), &Notifier::changed, this, &PicAvatar::refresh);
    refresh();
}

PicAvatar* PicAvatar::user(const QString& userName, const QString& label, std::optional<QString> clinic,
                           bool dim, const QString& key, double size) {
    auto* a =
        new PicAvatar({QStringLiteral("user"), userName, QString(), label, size, std::move(clinic), dim});
    if (!key.isEmpty()) a->setObjectName(key);
    return a;
}

PicAvatar* PicAvatar::dept(const MedDeptItem& dept, double size) {
    return new PicAvatar({QStringLiteral("dept"), dept.id,
                          dept.kind == 1 ? QStringLiteral("labs") : QStringLiteral("stethoscope"), dept.name,
                          size});
}

PicAvatar* PicAvatar::service(long long id, const QString& name, double size) {
    Spec s{QStringLiteral("srv"), QString::number(id), QStringLiteral("medical_services"), name, size};
    s.roundedSquare = true;
    return new PicAvatar(std::move(s));
}

PicAvatar* PicAvatar::device(const MedDeviceItem& device, double size) {
    return new PicAvatar(
        {QStringLiteral("dev"), device.id, MedIcons::deviceDefault(device.kind), device.name, size});
}

QString PicAvatar::initialOf(const QString& name) {
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    QString word = trimmed;
    for (const QString& w : trimmed.split(space, Qt::SkipEmptyParts)) {
        if (w.endsWith(u'.')) continue;
        word = w;
        break;
    }
    if (word.isEmpty()) return {};
    // A whole code point, never half a surrogate pair.
    const qsizetype units = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return word.left(units).toUpper();
}

int PicAvatar::userColor(const QString& userName) {
    quint32 h = 0;
    for (QChar unit : userName.trimmed().toLower()) h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return int(h % 10);
}

PicAvatar::Face PicAvatar::face() const {
    if (!photo_.isNull()) return Face::photo;
    if (spec_.kind == QLatin1String("user")) return Face::initial;
    return bodyFace_ ? Face::body : Face::glyph;
}

void PicAvatar::showChosen(std::optional<MedPic> entry, std::optional<QByteArray> photo) {
    chosen_ = Chosen{std::move(entry), std::move(photo)};
    refresh();
}

void PicAvatar::refresh() {
    const QString slug = spec_.clinic.value_or(AppSession::clinicScope());
    std::optional<MedPic> entry;
    std::optional<QByteArray> bytes;
    if (chosen_) {
        entry = chosen_->entry;
        bytes = chosen_->photo;
    } else {
        entry = PicStore::of(slug, spec_.kind, spec_.itemId);
        bytes = entry ? PicStore::photo(slug, *entry) : std::nullopt;
    }
    bodyFace_ = false;
    if (spec_.kind == QLatin1String("user")) {
        color_ = userColor(spec_.itemId);
        initial_ = initialOf(spec_.label.isEmpty() ? spec_.itemId : spec_.label);
        glyph_ = kAvatarNoInitialGlyph;
    } else {
        color_ = entry && entry->color >= 0 && entry->color <= 9 ? entry->color : 0;
        if (entry && BodyAreas::isBody(entry->icon)) {
            bodyFace_ = true;
            body_ = BodyAreas::parse(entry->icon);
        }
        const QString name = entry && MedIcons::of(entry->icon) ? entry->icon : spec_.defaultIcon;
        glyph_ = MedIcons::of(name).value_or(MedIcons::all().first().glyph);
    }
    if (!bytes) {
        ++generation_;
        photoBytes_.clear();
        photo_ = QImage();
    } else if (*bytes != photoBytes_) {
        // The old photo stays until the new one is decoded.
        photoBytes_ = *bytes;
        Uncaught::spawn(decodePhoto(photoBytes_, qRound(spec_.size * devicePixelRatioF()), ++generation_));
    }
    update();
}

QCoro::Task<> PicAvatar::decodePhoto(QByteArray bytes, int side, int generation) {
    QPointer<PicAvatar> self(this);
    QCoro::Task<QImage> decoding = onWorker([bytes, side] { return image_bytes::decodeSquare(bytes, side); });
    QImage image = co_await decoding;
    if (!self || generation != generation_) co_return;
    image.setDevicePixelRatio(double(side) / spec_.size);
    photo_ = std::move(image);
    update();
}

QPainterPath PicAvatar::outline() const {
    QPainterPath path;
    const QRectF r(0, 0, spec_.size, spec_.size);
    if (spec_.roundedSquare) {
        path.addRoundedRect(r, 0.3 * spec_.size, 0.3 * spec_.size);
    } else {
        path.addEllipse(r);
    }
    return path;
}

void PicAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (spec_.dim) p.setOpacity(0.5);
    const double s = spec_.size;
    const QRectF r(0, 0, s, s);
    const QPainterPath shape = outline();
    if (face() == Face::photo) {
        p.setClipPath(shape);
        p.drawImage(r, photo_);
        return;
    }
    p.fillPath(shape, PicColors::soft(color_));
    const QColor ink = PicColors::of(color_);
    if (face() == Face::initial) {
        if (initial_.isEmpty()) {
            glyph::paint(p, r, glyph_, 0.55 * s, ink);
        } else {
            text_block::paint(p, r, initial_, T::bold(0.44 * s, ink), 1, false, Qt::AlignCenter,
                              layoutDirection());
        }
    } else if (face() == Face::body) {
        const double h = 0.92 * s;
        p.save();
        p.translate(0, (s - h) / 2);
        BodyPainter(body_, ink, BodyFigure::baseColor()).paint(p, QSizeF(s, h));
        p.restore();
    } else {
        glyph::paint(p, r, glyph_, 0.58 * s, ink);
    }
}
