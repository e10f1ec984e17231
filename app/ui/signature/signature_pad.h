#pragma once
// The signing box: a paper-like box with a signing line and the signer's name under it, the ink of
// a controller drawn over it, and the corner buttons "Clear" and "Full screen". The whole box takes
// every pointer that goes down on it, so an enclosing page never scrolls while someone signs.
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QPainter;
class SignatureController;
class SignatureInk;

struct NUV_APP_EXPORT SignaturePadOptions {
    QString hint;                            // under the line: the signer's name or role
    std::optional<QString> imageName;        // under the line instead while a stored image is shown
    double height = 150;                     // 0: all the height the layout gives
    std::function<void()> onChanged;         // after a clear, a closed full screen, a stroke that matters
    QString key = QStringLiteral("sigPad");  // the drawing surface's object name
    bool allowFull = true;
};

class NUV_APP_EXPORT SignaturePad : public KitWidget {
    Q_OBJECT
  public:
    static constexpr QRgb kBoxFill = 0xFFFAFCFB;
    static constexpr QRgb kBoxBorder = 0xFF9FC9C0;
    static constexpr QRgb kLine = 0xFFC9D7D3;
    static constexpr int kClearGlyph = 57410;
    static constexpr int kFullGlyph = 61902;

    // Refers to the controller, which its owner keeps and outlives the pad with.
    SignaturePad(SignatureController* controller, SignaturePadOptions options, QWidget* parent = nullptr);

    SignatureController* controller() const { return controller_; }
    const SignaturePadOptions& options() const { return options_; }
    // The text under the line now (empty when none).
    QString caption() const;
    // Where a shown image is drawn: inside the box less the margins, fitted and bottom-centred.
    QRectF imageRect(QSizeF imageSize) const;

  protected:
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    void restyle() override;

  private:
    // The box, its line, the caption and a shown image: what the drawing surface keeps under the ink.
    void paintPaper(QPainter& p) const;
    void showController();
    void placeCorners();
    void openFull();

    QPointer<SignatureController> controller_;
    SignaturePadOptions options_;
    SignatureInk* surface_ = nullptr;
    QWidget* clear_;
    QWidget* full_ = nullptr;
    std::optional<QByteArray> shownBytes_;
    QImage shown_;
};
