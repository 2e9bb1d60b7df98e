#ifndef HOLLET_PROTOCOLROOMLIST_H
#define HOLLET_PROTOCOLROOMLIST_H

// A table of chat rooms that a protocol plugin may build for the main program.

#include <QAbstractTableModel>

class ProtocolRoomList : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    ~ProtocolRoomList() override;

signals:
    void loadStarted();
    void loadFinished();
    void roomAdded(QString name);
};

#endif
