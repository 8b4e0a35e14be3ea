// Saves the screen of the X display once something has drawn on it and it holds still.
//   korvel_screen_grab <file.png>
// Ends with status 1 when nothing steady shows within 20 seconds.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

bool blank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_screen_grab <file.png>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QDeadlineTimer deadline(20000);
    QImage last;
    while (!deadline.hasExpired()) {
        const QImage now = screen->grabWindow(0).toImage();
        if (!blank(now) && now == last) {
            return now.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
        }
        last = now;
        QThread::msleep(300);
    }
    std::fprintf(stderr, "korvel_screen_grab: nothing steady on the screen\n");
    return 1;
}
