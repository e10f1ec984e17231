#pragma once
// The picture of a user, department, service or device: its photo, else its medical icon or body
// figure on a tinted ground in its category colour, else (users) the first letter of the name.
// Redrawn whenever the picture store changes.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "nuv_ui/body/body_area.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT PicAvatar : public KitWidget {
    Q_OBJECT
  public:
    struct Spec {
        QString kind;         // "user", "dept", "srv" or "dev"
        QString itemId;       // user name, department id, service id or device id
        QString defaultIcon;  // a medical icon name; empty for users
        QString label;        // accessible label; for users the source of the initial
        double size = 40;
        std::optional<QString> clinic;  // none: the current clinic
        bool dim = false;
        bool roundedSquare = false;
    };
    // What the avatar shows now.
    enum class Face { photo, initial, glyph, body };

    explicit PicAvatar(Spec spec, QWidget* parent = nullptr);

    static PicAvatar* user(const QString& userName, const QString& label, std::optional<QString> clinic = {},
                           bool dim = false, const QString& key = {}, double size = 40);
    static PicAvatar* dept(const MedDeptItem& dept, double size = 40);
    static PicAvatar* service(long long id, const QString& name, double size = 40);
    static PicAvatar* device(const MedDeviceItem& device, double size = 40);

    // The first letter of the first word not ending in "." (the whole name when none), upper-cased.
    static QString initialOf(const QString& name);
    // A 31-hash of the trimmed, lower-cased name over all ten category colours.
    static int userColor(const QString& userName);

    const Spec& spec() const { return spec_; }
    // Shows this entry and photo instead of the store's (a picture being chosen); the store's
    // changes no longer reach the avatar.
    void showChosen(std::optional<MedPic> entry, std::optional<QByteArray> photo);
    Face face() const;
    int colorIndex() const { return color_; }
    // The glyph drawn for the glyph face (or the empty-initial icon of a user).
    int glyph() const { return glyph_; }
    const QString& initial() const { return initial_; }
    const BodyAreaSet& bodyAreas() const { return body_; }
    // The decoded photo, at the avatar's pixel size.
    const QImage& photo() const { return photo_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void refresh();
    QCoro::Task<> decodePhoto(QByteArray bytes, int side, int generation);
    QPainterPath outline() const;

    struct Chosen {
        std::optional<MedPic> entry;
        std::optional<QByteArray> photo;
    };

    Spec spec_;
    std::optional<Chosen> chosen_;
    int color_ = 0;
    int glyph_ = 0;
    QString initial_;
    BodyAreaSet body_;
    bool bodyFace_ = false;
    QImage photo_;
    QByteArray photoBytes_;
    bool wantsPhoto_ = false;
    int generation_ = 0;
};
