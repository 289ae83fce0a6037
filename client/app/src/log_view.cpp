#include "log_view.h"

#include <fstream>
#include <utility>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vexakey/platform/clock.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {
namespace {

constexpr std::string_view kViewer = "xdg-open";

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The last kLogViewMaxBytes of the file; records end in CR LF, shown as line ends.
QString LogText(const std::filesystem::path& log) {
  std::ifstream file(log, std::ios::binary);
  if (!file) return {};
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(log, error);
  if (!error && size > kLogViewMaxBytes) file.seekg(static_cast<std::streamoff>(size - kLogViewMaxBytes));
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  QString text = QString::fromUtf8(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

std::string OpenLogCommand(const std::filesystem::path& log) {
  return std::string(kViewer) + " " + router::QuoteArgument(log.string());
}

std::unique_ptr<QDialog> MakeLogView(QWidget* parent, const std::filesystem::path& log, int language) {
  auto view = std::make_unique<QDialog>(parent);
  view->setObjectName("LogView");
  view->setWindowTitle(Q(texts::Pick(texts::TrayItemTextOf(texts::TrayItem::kShowLog).text, language)) + " - " +
                       QString::fromStdString(log.filename().string()));
  auto* layout = new QVBoxLayout(view.get());
  auto* text = new QPlainTextEdit(LogText(log), view.get());
  text->setObjectName("LogText");
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // a long record wraps rather than hiding its end
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->moveCursor(QTextCursor::End);  // the latest records first in sight
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(view.get());
  QPushButton* close = buttons->addButton(Q(texts::Pick(texts::kLogViewClose, language)), QDialogButtonBox::RejectRole);
  close->setObjectName("Close");
  QObject::connect(buttons, &QDialogButtonBox::rejected, view.get(), &QDialog::reject);
  layout->addWidget(buttons);
  view->resize(640, 400);
  return view;
}

LogShower::LogShower(platform::Launcher& launcher, QWidget& window) : launcher_(launcher), window_(window) {
  poll_.setInterval(platform::ScaledMs(kViewerPollMs));
  connect(&poll_, &QTimer::timeout, this, &LogShower::CheckViewer);
}

LogShower::~LogShower() = default;

void LogShower::Show(const std::filesystem::path& log, int language) {
  log_ = log;
  language_ = language;
  poll_.stop();
  viewer_ = log.empty() ? nullptr : launcher_.StartWatched(OpenLogCommand(log));
  if (!viewer_) {
    ShowOwnView();
    return;
  }
  watched_ms_ = 0;
  poll_.start();
  CheckViewer();
}

void LogShower::CheckViewer() {
  if (!viewer_) return;
  if (viewer_->WaitForExit(0)) {
    const bool failed = viewer_->ExitCode().value_or(-1) != 0;
    viewer_.reset();
    poll_.stop();
    if (failed) ShowOwnView();
    return;
  }
  watched_ms_ += kViewerPollMs;
  if (watched_ms_ < kViewerWatchMs) return;
  viewer_.reset();  // it runs on with the file open; the launcher reaps it when it ends
  poll_.stop();
}

void LogShower::ShowOwnView() {
  own_view_ = MakeLogView(&window_, log_, language_);
  own_view_->setAttribute(Qt::WA_DeleteOnClose, false);
  own_view_->show();
  own_view_->raise();
  own_view_->activateWindow();
}

}  // namespace vexakey::app