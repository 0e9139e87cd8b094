/*
 * Lets a caller's function paint into a square in-memory image and encodes the result as PNG
 * bytes.
 */
#include "views/charts/ChartImage.h"

#include "platform/Log.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

QByteArray ChartImage::renderPng(const std::function<void(QPainter&, const QSizeF&)>& paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for encoding.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QSizeF(side, side));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        Log::line(0, QStringLiteral("chart image could not be encoded as PNG"));
        return {};
    }
    return png;
}
