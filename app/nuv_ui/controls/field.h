#pragma once
// The kit's text field (one line or several) and text area.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>

#include "app_export.h"
#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/kit_widget.h"

enum class KeyboardKind { text, multiline, phone, number, decimal, datetime, email };

struct NUV_APP_EXPORT FieldOptions {
    QString hint;
    std::optional<KeyboardKind> keyboard;
    bool ltr = false;
    bool centered = false;
    bool readOnly = false;
    bool autofocus = false;
    bool obscure = false;
    bool noSuggestions = false;
    std::optional<int> maxLength;
    std::optional<int> maxLines = 1;  // absent: grows without limit
    std::optional<int> minLines;
    double fontSize = 14;
    // No frame or fill of its own: the field sits inside a box that draws them (a search box).
    bool bare = false;
};

class NUV_APP_EXPORT Field : public KitWidget {
    Q_OBJECT
  public:
    explicit Field(QString text = {}, FieldOptions options = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The text shown while the field is empty, e.g. again after a change of language.
    void setHint(const QString& hint);
    const FieldOptions& options() const { return o_; }
    // A multi-line field's least height in lines.
    void setMinLines(std::optional<int> lines);
    KeyboardKind keyboard() const;
    // The editor inside: a QLineEdit for one line, else a QPlainTextEdit.
    QLineEdit* line() const { return line_; }
    QPlainTextEdit* area() const { return area_; }
    QWidget* editor() const;
    // What its frame is painted and kept by: the field look now, for its state and focus.
    ShapeLook chrome() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void changed(const QString& text);
    void submitted(const QString& text);

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // A multi-line area's paragraph direction and side: those of its text, the screen's while empty.
    void followTextDirection();
    void applyStyle();
    // The colours of every field's editor in the present theme; only the roles a field sets are set.
    static QPalette fieldPalette();
    int linesShown() const;
    FieldOptions o_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    bool focusedOnce_ = false;
};

// A multi-line area: at least 2 lines, no limit, the interface's direction, suggestions on.
class NUV_APP_EXPORT Area : public Field {
    Q_OBJECT
  public:
    explicit Area(QString text = {}, bool readOnly = false, double fontSize = 14, QWidget* parent = nullptr);
};
