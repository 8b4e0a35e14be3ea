// Draws KorvelApp's icon at each size it ships in: one PNG per size for the window, and
// KorvelApp.ico with all ten images (32-bit) for the Windows resource script.
//   korvel_draw_icon <output folder>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The sizes, largest first; main draws and saves them in this order and ico lists its directory
// entries in the same order, so the 256 pixel PNG entry comes first.
constexpr int sizes[] = {256, 192, 128, 96, 64, 48, 40, 32, 24, 16};

// A blue tile with a white clock pulse train, the board's trade.
QImage draw(int size) {
    // ARGB32 is non-premultiplied and each scanline holds one 32-bit 0xAARRGGBB value per pixel,
    // which ico_image copies word by word; the transparent fill keeps the corners outside the
    // rounded tile clear.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // For 256 pixels the inset is 8, so the tile is 240 square with corner radii of about 42.7;
    // for 16 pixels the inset is 0.5.
    const double inset = s / 32.0;
    const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(0x4A, 0x94, 0xEE));
    fill.setColorAt(1, QColor(0x1F, 0x5F, 0xB8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, s / 6.0, s / 6.0);

    // Two clock pulses between low stretches: low, high, low, high, low.
    const double left = s * 0.16, right = s * 0.84, high = s * 0.30, low = s * 0.70;
    // Five equal segments across 0.68 of the width: for 256 pixels, left 40.96, right 215.04 and
    // each part 34.816.
    const double part = (right - left) / 5.0;
    QPainterPath wave;
    wave.moveTo(left, low);
    // Each pass draws a vertical edge to the new level, then a flat run; odd passes are high (a
    // smaller y is higher on screen). On the first pass the edge goes to the starting point, so it
    // adds no visible stroke.
    for (int i = 0; i < 5; ++i) {
        const double level = i % 2 == 1 ? high : low;
        wave.lineTo(left + i * part, level);
        wave.lineTo(left + (i + 1) * part, level);
    }
    // The floor of 1.5 only matters below 24 pixels: 16 pixels gets 1.5 instead of 1.0, while 256
    // pixels gets 16.
    QPen pen(Qt::white, std::max(1.5, s / 16.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    return image;
}

void put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// One icon image: PNG for 256 pixels, a 32-bit bitmap with an empty mask otherwise.
QByteArray ico_image(const QImage& image) {
    QByteArray out;
    // Images of 256 pixels and up are stored whole as PNG data; smaller ones as a bare 40-byte
    // bitmap header with pixels and mask, without the bitmap file header.
    if (image.width() >= 256) {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }
    const int w = image.width(), h = image.height();
    // Each mask row has 1 bit per pixel, padded to a multiple of 32 bits: 16 pixels give 4 bytes
    // and 40 pixels give 8.
    const int mask_row = ((w + 31) / 32) * 4;
    put32(out, 40);
    put32(out, quint32(w));
    // The height is doubled because the icon bitmap counts the colour image and the mask together.
    put32(out, quint32(2 * h));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    // For 16 pixels: 16·16·4 + 4·16 = 1088 bytes.
    put32(out, quint32(w * h * 4 + mask_row * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Bitmap rows go bottom-up, so the last scanline is written first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            put32(out, row[x]);  // 0xAARRGGBB: B, G, R, A in little-endian order
        }
    }
    // An all-zero mask hides no pixel, so only the alpha channel decides transparency.
    out.append(QByteArray(mask_row * h, '\0'));
    return out;
}

QByteArray ico(const std::vector<QImage>& images) {
    std::vector<QByteArray> data;
    for (const auto& image : images) {
        data.push_back(ico_image(image));
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, quint16(images.size()));
    // A 6-byte header plus 16 bytes per directory entry: with ten images the first image starts at
    // byte 166.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        // A width or height byte of 0 stands for 256.
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));
        out.append(char(0));
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(data[i].size()));
        put32(out, offset);
        offset += quint32(data[i].size());
    }
    for (const auto& d : data) {
        out.append(d);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_draw_icon <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::vector<QImage> images;
    for (int size : sizes) {
        images.push_back(draw(size));
        // A failed save returns 1 before the .ico is made; PNGs already written stay in the
        // folder.
        if (!images.back().save(QStringLiteral("%1/korvel-%2.png").arg(folder).arg(size), "PNG")) {
            std::fprintf(stderr, "cannot write the %d pixel image\n", size);
            return 1;
        }
    }
    QFile file(folder + QStringLiteral("/KorvelApp.ico"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico(images)) < 0) {
        std::fprintf(stderr, "cannot write KorvelApp.ico\n");
        return 1;
    }
    return 0;
}
