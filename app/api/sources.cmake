list(APPEND TRADVALE_SOURCES
    api/ApiReplies.cpp
    api/ApiReplies.h
    api/ApiResult.h
    api/Listing.cpp
    api/Listing.h
)
