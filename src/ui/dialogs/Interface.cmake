# The headers of dialogs that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  AboutDialog.h
  AdvancedGlobalsDialog.h
  ChangedOnDiskDialog.h
  CheckResultDialog.h
  CommandComposerDialog.h
  OpenRemoteDialog.h
  RestoreBackupDialog.h
  ReviewDialog.h
  SplashScreen.h
)
