#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlApplicationEngine>
#include <cstdio>

using AppMain = int (*)(QQmlApplicationEngine*);

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  // The app library is found beside the program, never through the working directory.
  const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
  QLibrary library(libraryPath);
  auto appMain = reinterpret_cast<AppMain>(library.resolve("quorvel_app_main"));
  if (!appMain) {
    std::fprintf(stderr, "Couldn't load %s: %s\n", qPrintable(libraryPath), qPrintable(library.errorString()));
    return 1;
  }
  QQmlApplicationEngine engine;
  if (appMain(&engine) != 0) return 1;
  return application.exec();
}
