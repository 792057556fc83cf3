#pragma once

class AppRepoProvider;
class AuthBloc;
class LoadingOverlay;
class AppTheme;
class AppRouter;
class MainWindow;

// What the root hands every screen at build: repositories by type, the
// global sign-in state, the loading overlay, the theme, navigation and
// the window.
struct AppContext
{
    AppRepoProvider &repos;
    AuthBloc &authBloc;
    LoadingOverlay &overlay;
    AppTheme &theme;
    AppRouter &router;
    MainWindow &window;
};
