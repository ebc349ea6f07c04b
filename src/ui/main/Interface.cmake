# The headers of main that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  MainWindow.h
)
