#include "nuv_ui/controls/picker.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The drop-down's list is a window of its own, which takes no look from the picker: it is given the
// picker's when it opens, so that a picker never shown open never makes its list.
class PickerCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        view()->setFont(font());
        view()->setPalette(palette());
        view()->setTextElideMode(Qt::ElideRight);
        QComboBox::showPopup();
    }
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
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        if (enabled_ && onChanged_) onChanged_(std::max(i, 0));
    });
    build();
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
