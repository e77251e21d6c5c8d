list(APPEND TRADVALE_SOURCES
    core/Async.cpp
    core/Async.h
    core/Clock.cpp
    core/Clock.h
    core/JsonScanner.cpp
    core/JsonScanner.h
    core/JsonWriter.cpp
    core/KeyedListModel.cpp
    core/KeyedListModel.h
    core/MinorUnits.cpp
    core/MinorUnits.h
    core/JsonWriter.h
    core/Observable.h
    core/Services.cpp
    core/Services.h
)
