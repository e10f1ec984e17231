#include "nuv_ui/controls/picker.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "nuv_ui/controls/field_wheel.h"
#include "nuv_ui/controls/kept_widths.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The width QComboBox gives a text when it sizes itself by its items: the text's bounding box.
int pickerTextWidth(const QFontMetrics& fm, const QFont& font, const QString& text) {
    thread_local KeptWidths kept;
    return int(kept.of(font, text, [&] { return double(fm.boundingRect(text).width()); }));
}

// The drop-down's list is a window of its own, which takes no look from the picker: it is given the
// picker's when it opens, so that a picker never shown open never makes its list.
//
// Its size hints are QComboBox's for a list of texts without icons, sized to its items at its first
// show, with the widths of the texts kept: a screen made again makes its pickers again over the same
// few lists, each of which QComboBox would measure item by item. Each hint is kept as QComboBox
// keeps it: the size hint until the first show, a font or a style change, the minimum one until a
// style change.
class PickerCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        view()->setFont(font());
        view()->setPalette(palette());
        view()->setTextElideMode(Qt::ElideRight);
        QComboBox::showPopup();
    }
    QSize sizeHint() const override {
        if (!hint_.isValid()) hint_ = measured();
        return hint_;
    }
    QSize minimumSizeHint() const override {
        if (!minimumHint_.isValid()) minimumHint_ = measured();
        return minimumHint_;
    }
    bool shownCut() const {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        return pickerTextWidth(fontMetrics(), font(), opt.currentText) > field.width();
    }

  protected:
    void showEvent(QShowEvent* e) override {
        if (!shownOnce_) hint_ = QSize();
        shownOnce_ = true;
        QComboBox::showEvent(e);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::StyleChange) hint_ = minimumHint_ = QSize();
        if (e->type() == QEvent::FontChange) hint_ = QSize();
        QComboBox::changeEvent(e);
    }

  private:
    QSize measured() const {
        const QFontMetrics fm = fontMetrics();
        const QFont f = font();
        int width = -1;
        if (count() == 0) width = 7 * fm.horizontalAdvance(u'x');
        for (int i = 0; i < count(); ++i) width = std::max(width, pickerTextWidth(fm, f, itemText(i)));
        if (!placeholderText().isEmpty()) width = std::max(width, pickerTextWidth(fm, f, placeholderText()));
        const QSize text(width, std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
    }

    mutable QSize hint_;
    mutable QSize minimumHint_;
    bool shownOnce_ = false;
};

}  // namespace

Picker::Picker(QStringList items, int index, std::function<void(int)> onChanged, bool enabled, QString hint,
               QWidget* parent)
    : KitWidget(parent),
      items_(std::move(items)),
      index_(index),
      onChanged_(std::move(onChanged)),
      enabled_(enabled),
      hint_(std::move(hint)) {
    // The look first: the drop-down made after it takes it over without a change to react to.
    restyle();
    combo_ = new PickerCombo(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(combo_);
    setFocusProxy(combo_);
    field_wheel::guard(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        if (enabled_ && onChanged_) onChanged_(std::max(i, 0));
    });
    build();
}

bool Picker::cut() const {
    return static_cast<const PickerCombo*>(combo_)->shownCut();
}

QString Picker::identity() const {
    return QString::number(index_) + u'/' + QString::number(items_.size()) + u'/' +
           (items_.isEmpty() ? QString() : items_.front());
}

void Picker::setState(QStringList items, int index) {
    items_ = std::move(items);
    index_ = index;
    if (identity() != builtFor_) build();
}

void Picker::build() {
    builtFor_ = identity();
    QSignalBlocker block(combo_);
    combo_->clear();
    combo_->addItems(items_);
    combo_->setPlaceholderText(hint_);
    combo_->setCurrentIndex(index_ >= 0 && index_ < items_.size() ? index_ : -1);
    combo_->setEnabled(enabled_);
}

void Picker::restyle() {
    const FieldLook look = FieldLook::current();
    // Set on the picker, the font and colours reach its drop-down as inherited ones.
    setFont(T::reg(14).font());
    QPalette pal = palette();
    pal.setColor(QPalette::Button, look.fill);
    pal.setColor(QPalette::Base, C::coat());
    pal.setColor(QPalette::Window, C::coat());
    pal.setColor(QPalette::ButtonText, C::ink());
    pal.setColor(QPalette::Text, C::ink());
    pal.setColor(QPalette::PlaceholderText, C::muted());
    pal.setColor(QPalette::Highlight, C::accentSoft());
    pal.setColor(QPalette::HighlightedText, C::ink());
    setPalette(pal);
    KitWidget::restyle();
}
