#pragma once
// The picture dialog of one user, department, device or service: a photo from a file or, except for
// users, a medical icon (for services body areas) and a category colour. Nothing is kept before the
// server accepts the save; then the session's picture list and the picture store take the server's
// list, so every avatar of the item shows the change. UI thread.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>

#include "app_export.h"
#include "nuv_ui/body/body_area.h"
#include "ui/nav/kit_dialog.h"

class Btn;
class QScrollArea;

class NUV_APP_EXPORT PicDialog : public KitDialog {
    Q_OBJECT
  public:
    struct Item {
        QString kind;         // "user", "dept", "dev" or "srv"
        QString itemId;       // user name, department id, device id or service id
        QString name;         // shown under the preview
        QString title;        // the dialog's, and its alerts'
        QString defaultIcon;  // a medical icon name; empty for users
    };
    // What the save does with the photo.
    enum PhotoMode { keepPhoto = 0, removePhoto = 1, newPhoto = 2 };

    PicDialog(QWidget* context, Item item);

    const QString& icon() const { return icon_; }
    int color() const { return color_; }
    int photoMode() const { return mode_; }
    bool busy() const { return busy_; }
    // A photo is what the picture shows: a new one, or the stored one kept.
    bool photoShown() const { return mode_ == newPhoto || (mode_ == keepPhoto && hasStored_); }

  private:
    bool isUser() const;
    void dropPhoto();
    void pickIcon(const QString& name);
    void pickColor(int index);
    void toggleArea(BodyArea area);
    void reset();
    QCoro::Task<> takePhoto();
    QCoro::Task<> save();
    void redraw();
    QWidget* content();
    QWidget* preview();
    QWidget* iconGrid();
    QWidget* areaChips();
    QWidget* colorRow();

    Item item_;
    QString clinic_;
    QString icon_;
    int color_ = 0;
    int mode_ = keepPhoto;
    std::optional<QByteArray> new_;
    std::optional<QByteArray> stored_;
    bool hasStored_ = false;
    bool busy_ = false;
    QScrollArea* scroll_ = nullptr;
    QList<Btn*> actions_;
};
