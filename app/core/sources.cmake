list(APPEND TRADVALE_SOURCES
    core/Async.h core/Async.cpp
    core/Clock.h core/Clock.cpp
    core/JsonWriter.h core/JsonWriter.cpp
    core/Observable.h
    core/Network.h core/Network.cpp
    core/Services.h core/Services.cpp
)
