#include "UpDownButtons.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDownButtons::UpDownButtons(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max) {
    UpButton = new QToolButton(this);
    UpButton->setObjectName("UpButton");
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setObjectName("DownButton");
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {UpButton, DownButton}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        button->setIconSize(QSize(7, 5));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(UpButton);
    layout->addWidget(DownButton);
    connect(UpButton, &QToolButton::clicked, this, [this] { StepUp(); });
    connect(DownButton, &QToolButton::clicked, this, [this] { StepDown(); });
    associate_->installEventFilter(this);  // the arrow keys step as the arrows do
}

void UpDownButtons::Step(int delta) {
    if (associate_->isReadOnly()) return;  // the arrow keys too
    bool isNumber = false;
    const int position = associate_->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        associate_->setText(QString::number(min_));
        return;
    }
    // A step never goes against its arrow: a number past the range (a loaded 12) is kept by the arrow
    // that leads further out and stepped by the other.
    const int next = position + delta;
    if ((delta > 0 && next > max_) || (delta < 0 && next < min_)) return;
    associate_->setText(QString::number(std::clamp(next, min_, std::max(max_, position))));
}

bool UpDownButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
