/*
 * Defines the room table's destructor out of line, so the class gets no other code here.
 */
#include "Plugin/protocolroomlist.h"

ProtocolRoomList::~ProtocolRoomList() = default;
