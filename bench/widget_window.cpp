// The second baseline of startup.sh: what the program's window shows, built
// straight on Qt with no runtime under it. The same window and place, nine
// buttons with their captions, eight labels holding their texts, the menu,
// and "Arial" at the same sizes through the same fontconfig file.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

namespace {

constexpr int kClientWidth = 521;  // 527 less the frame
constexpr int kMenuBar = 20;

struct Control {
  int x, y, width, height;  // from the client area's right edge
  int points;
  const char* text;
  bool button;
};

constexpr Control kControls[] = {
    {368, 281, 100, 30, 14, "عند النوم", true},
    {38, 281, 124, 32, 14, "الاستيقاظ من النوم", true},
    {22, 54, 115, 28, 14, "قراءة آية الكرسي", false},
    {4, 6, 179, 30, 14, " يذكر الله ثم يتوضأ ثم يصلي", false},
    {352, 323, 160, 32, 14, "عند الخروج من الخلاء", true},
    {41, 103, 78, 24, 14, "غفرانك", false},
    {366, 230, 100, 30, 14, "عند الفزع", true},
    {207, 106, 87, 25, 14, "لاإله إلا الله ", false},
    {220, 325, 100, 30, 14, "عند الوضوء", true},
    {216, 9, 107, 26, 14, "بسم الله", false},
    {216, 256, 100, 30, 14, "أذكار عظيمة", true},
    {208, 55, 104, 32, 14, "سبحان الله", false},
    {43, 233, 113, 33, 14, "عند دخول الخلاء", true},
    {8, 152, 286, 32, 14, "بسم الله اللهم إني اعوذ بك من الخبث والخبائث", false},
    {17, 322, 178, 33, 14, "عند الخوف من وقوع مكروه", true},
    {372, 5, 144, 30, 14, "حسبنا الله ونعم الوكيل", false},
    {191, 388, 138, 38, 20, "عن المبرمج", true},
};

QFont arial(int points) {
  QFont f("Arial");
  f.setPixelSize(points * qRound(QApplication::primaryScreen()->logicalDotsPerInchY()) / 72);
  return f;
}

QWidget* control(const Control& c, QWidget* client) {
  QWidget* w = c.button ? static_cast<QWidget*>(new QPushButton(QString::fromUtf8(c.text), client))
                        : new QLabel(QString::fromUtf8(c.text), client);
  w->setGeometry(kClientWidth - c.x - c.width, c.y, c.width, c.height);
  w->setFont(arial(c.points));
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", QX_FONTS_CONF, 1);
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("widget window");
  window.setGeometry(13, 36, kClientWidth, 446);
  window.setLayoutDirection(Qt::RightToLeft);
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, Qt::black);
  colours.setColor(QPalette::WindowText, Qt::white);

  auto* bar = new QMenuBar(&window);
  bar->setNativeMenuBar(false);
  bar->setGeometry(0, 0, kClientWidth, kMenuBar);
  bar->addMenu("ملف")->addAction("خروج", &app, &QApplication::quit);

  auto* client = new QWidget(&window);
  client->setPalette(colours);
  client->setAutoFillBackground(true);
  client->setGeometry(0, kMenuBar, kClientWidth, 446 - kMenuBar);
  for (const Control& c : kControls) control(c, client);

  window.show();
  return QApplication::exec();
}
