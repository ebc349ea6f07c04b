/*
 * Builds the log's page, a row with the Follow box and the search bar above a read-only text view,
 * and leaves reading the file and filling the view to a LogFollower that the box switches on and
 * off.
 */
#include "LogPage.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Hints.h"
#include "LogFollower.h"
#include "TextSearchBar.h"

LogPage::LogPage(QWidget* parent) : QWidget(parent) {
    setObjectName("logTab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 2, 4, 0);
    followLogCheck = new QCheckBox(QStringLiteral("F&ollow"), this);
    followLogCheck->setObjectName("followLog");
    vellicor::SetHint(followLogCheck, "Follow|Show new lines as the server writes them to its log");
    tools->addWidget(followLogCheck);
    tools->addStretch(1);
    logView = new QPlainTextEdit(this);
    logView->setObjectName("logView");
    logView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // a log's columns line up
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setReadOnly(true);
    // Must come after setReadOnly, which sets these flags itself; the keyboard flag lets the text
    // be selected without a mouse.
    logView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    logSearch = new TextSearchBar(logView, QStringLiteral("Log"), this);
    logSearch->setMinimumWidth(260);
    tools->addWidget(logSearch);
    layout->addLayout(tools);
    layout->addWidget(logView, 1);
    setTabOrder(followLogCheck, logSearch);
    setTabOrder(logSearch, logView);
    logTail = new LogFollower(logView, this);
    // The box starts unchecked, as the follower starts not following, so the two agree before the
    // first toggle.
    connect(followLogCheck, &QCheckBox::toggled, this, [this](bool on) { logTail->SetFollowing(on); });
}

void LogPage::Load(const std::string& file) { logTail->Load(file); }

// Follow keeps its state, so with the box checked the next Load is followed at once.
void LogPage::Clear() { logTail->Clear(); }
