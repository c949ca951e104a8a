#include "title_bar_theme.h"

#include <QWindow>

#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <dwmapi.h>
#include <windows.h>
#endif

namespace quorvel::host {

#ifdef _WIN32

namespace {

constexpr DWORD kUseImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

void applyTitleBarTheme(HWND window) {
  DWORD appsUseLightTheme = 1;
  DWORD size = sizeof(appsUseLightTheme);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &appsUseLightTheme, &size) != ERROR_SUCCESS)
    return;
  const BOOL dark = appsUseLightTheme == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

// Windows tells every top-level window of a colourisation change, and of a theme change as a
// setting change named "ImmersiveColorSet".
class TitleBarThemeFollower final : public QAbstractNativeEventFilter {
 public:
  explicit TitleBarThemeFollower(QWindow& window) : window_(&window) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "windows_generic_MSG" || !window_) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd != reinterpret_cast<HWND>(window_->winId())) return false;
    const bool themeChanged =
        msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ||
        (msg->message == WM_SETTINGCHANGE && msg->lParam &&
         lstrcmpW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0);
    if (themeChanged) applyTitleBarTheme(msg->hwnd);
    return false;  // the window handles the message as it would anyway
  }

 private:
  QPointer<QWindow> window_;
};

}  // namespace

void followTitleBarTheme(QWindow& window) {
  applyTitleBarTheme(reinterpret_cast<HWND>(window.winId()));
  // Lives as long as the process, like the window it watches.
  QCoreApplication::instance()->installNativeEventFilter(new TitleBarThemeFollower(window));
}

#else

void followTitleBarTheme(QWindow&) {}

#endif

}  // namespace quorvel::host
