// The image picker, headless: the user (a test or the host) picks media,
// given as the information dictionary the platform hands over, or cancels.
// The delegate hears which and is the one to dismiss the picker.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <vector>

namespace svc {

// Keys of the media information dictionary.
inline const ns::String UIImagePickerControllerMediaType = u"UIImagePickerControllerMediaType";
inline const ns::String UIImagePickerControllerOriginalImage = u"UIImagePickerControllerOriginalImage";
inline const ns::String UIImagePickerControllerImageURL = u"UIImagePickerControllerImageURL";

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController_didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                     const ns::Dictionary& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

class ImagePickerController : public ui::ViewController {
public:
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }
    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type) { sourceType_ = type; }
    // Type identifiers the picker offers ("public.image" unless set).
    const std::vector<ns::String>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(const std::vector<ns::String>& types) { mediaTypes_ = types; }

    // The user's answers. False, and nothing happens, unless the picker is on
    // screen (presented and not being dismissed).
    bool pickMediaWithInfo(const ns::Dictionary& info);
    bool cancel();

    ns::String className() const override { return u"UIImagePickerController"; }

private:
    bool isOnScreen() const { return presentingViewController() && !isBeingDismissed(); }

    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    std::vector<ns::String> mediaTypes_{u"public.image"};
};

}  // namespace svc
