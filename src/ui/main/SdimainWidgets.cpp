/*
 * Turns mouse input on two small widgets into actions: a left release on the bare panel becomes a
 * signal, and two arrow buttons step the number in an attached line edit. That number is kept only
 * as the edit's text, so each step reads it, moves it within the range and writes it back.
 */
#include "SdimainWidgets.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TSpeedPanel::TSpeedPanel(QWidget* parent) : QFrame(parent) {}

void TSpeedPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Buttons take their own clicks; only a release on the panel itself arrives here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(event);
}

TUpDown::TUpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max) {
    UpButton = new QToolButton(this);
    UpButton->setObjectName("UpButton");
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setObjectName("DownButton");
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {UpButton, DownButton}) {
        button->setAutoRepeat(true);
        // A click on an arrow must not take the keyboard focus from the edit.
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
}

void TUpDown::Step(int delta) {
    bool isNumber = false;
    int position = associate_->text().trimmed().toInt(&isNumber);
    // Empty or non-numeric text counts as the minimum: with 0..10, up then gives 1 and down stays
    // at 0.
    if (!isNumber) position = min_;
    position = std::clamp(std::clamp(position, min_, max_) + delta, min_, max_);
    associate_->setText(QString::number(position));
}
