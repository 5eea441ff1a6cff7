// The first baseline of startup.sh: a bare Qt window of the program's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("minimal window");
  window.setGeometry(13, 36, 521, 446);
  window.show();
  return QApplication::exec();
}
