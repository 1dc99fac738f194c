#pragma once

#include <string>
#include <vector>

namespace engine {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

enum class Platform { Linux, Android };

// The application object. The game's delegate derives from it; the host (here the desktop
// entry point or a test) drives the life cycle through run(), enterBackground() and
// enterForeground().
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application, or null before it is made.
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Two-letter language code of the device; "en" unless set.
    std::string getCurrentLanguageCode() const { return language_; }
    void setCurrentLanguageCode(const std::string& code) { language_ = code; }

    // There is no browser here: the address is recorded and the answer is false.
    bool openURL(const std::string& url);
    const std::vector<std::string>& getOpenedURLs() const { return openedUrls_; }

    Platform getTargetPlatform() const { return platform_; }
    void setTargetPlatform(Platform platform) { platform_ = platform; }

    // Host side: asks for the context attributes, then finishes launching.
    bool run();
    // Host side: the delegate's hook, then the application event for listeners.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

private:
    std::string language_ = "en";
    std::vector<std::string> openedUrls_;
    Platform platform_ = Platform::Linux;
    bool background_ = false;
};

}  // namespace engine
