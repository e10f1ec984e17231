#pragma once
// Any HTML text (the server's statistics and the like) shown as a rendered picture, without actions:
// loaded into the print engine at the width it is shown at, again when that width changes.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "print/engine/sheet.h"

class PreviewPane;

class NUV_APP_EXPORT HtmlView : public QWidget {
    Q_OBJECT
  public:
    explicit HtmlView(QString html, QWidget* parent = nullptr);

    // A different text drops the preview and loads again at the next layout; the same one keeps it.
    void setHtml(const QString& html);
    const QString& html() const { return html_; }
    bool hasPreview() const { return shot_.has_value(); }
    const std::optional<QString>& error() const { return error_; }
    int loads() const { return loads_; }

  private:
    QCoro::Task<> loadFor(double width);

    QString html_;
    std::optional<PreviewShot> shot_;
    std::optional<QString> error_;
    int generation_ = 0;
    int loads_ = 0;
    QPointer<PreviewPane> pane_;
};
