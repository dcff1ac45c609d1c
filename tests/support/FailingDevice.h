#pragma once

#include <QIODevice>

#include <algorithm>

/// A write-only device that takes the first `room` bytes and then fails every write, as a full disk does,
/// without any limit on the process.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

    QByteArray written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 taken = std::min(size, m_room - m_written.size());
        if (taken < size)
            setErrorString(QStringLiteral("No space left on device"));
        if (taken <= 0)
            return -1;
        m_written.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
    QByteArray m_written;
};
