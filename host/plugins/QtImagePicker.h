/*
 * Declares the picture picker, whose result is a single file path.
 */
#pragma once

#include "platform/ImagePicker.h"

class QtImagePicker : public ImagePicker
{
    Q_OBJECT
public:
    QCoro::Task<QString> pickImage() override;
};
