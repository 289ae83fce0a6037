// The About box (dialog 100): the version line and our rights line in the current
// language, and an OK button.
#pragma once

#include <QDialog>

#include <memory>

namespace vexakey::app {

std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent, int language);
// Shows it modally; returns when it is closed.
void ShowAboutBox(QWidget* parent, int language);

}  // namespace vexakey::app