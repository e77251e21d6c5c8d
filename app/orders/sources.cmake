list(APPEND TRADVALE_SOURCES
    orders/SocketService.h orders/SocketService.cpp
    orders/socketio/Backoff.h orders/socketio/Backoff.cpp
    orders/socketio/EngineConnection.h orders/socketio/EngineConnection.cpp
    orders/socketio/Packet.h orders/socketio/Packet.cpp
    orders/socketio/SocketIoClient.h orders/socketio/SocketIoClient.cpp
)
