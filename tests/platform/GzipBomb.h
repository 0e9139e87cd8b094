#pragma once

#include <QByteArray>

#include <zlib.h>

/// A gzip body of zeros without an end: `head` once, then `piece` as often as wanted, each piece
/// inflating to a mebibyte from about a kilobyte. A full flush ends every piece at a byte
/// boundary with no reference to earlier data, so pieces can follow each other for ever.
struct GzipBomb {
    static constexpr int pieceInflatedBytes = 1024 * 1024;

    QByteArray head;
    QByteArray piece;

    GzipBomb()
    {
        z_stream stream {};
        // 31: a gzip wrapper around the deflate data.
        deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(pieceInflatedBytes, '\0');
        head = compress(stream, zeros);
        piece = compress(stream, zeros);
        deflateEnd(&stream);
    }

private:
    static QByteArray compress(z_stream& stream, const QByteArray& input)
    {
        QByteArray output;
        char buffer[16384];
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, Z_FULL_FLUSH);
            output.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        return output;
    }
};
